#pragma once
// The root of a running screen: a node as large as the visible area. The director runs scenes;
// a scene's name is what the event stream reports (by default the class name of its first
// child, the scene's content layer). Each scene keeps its own focus, so a scene that comes back
// from below a pushed one finds its focus where it left it.
#include "engine/core/FocusManager.h"
#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
  public:
    Scene();
    static Scene* create();
    FocusManager& focus() { return focus_; }
    const FocusManager& focus() const { return focus_; }

  private:
    FocusManager focus_{this};
};

}  // namespace eng

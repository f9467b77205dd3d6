#pragma once
// The root of a running screen: a node as large as the visible area. The director runs scenes;
// a scene's name is what the event stream reports (by default the class name of its first
// child, the scene's content layer).
#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
  public:
    Scene();
    static Scene* create();
};

}  // namespace eng

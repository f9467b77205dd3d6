#pragma once
// A keyboard listener attached to a node; every running listener gets every key.
#include <functional>

#include "engine/core/RefCounted.h"

namespace eng {

class Node;

class KeyListener : public RefCounted {
  public:
    static KeyListener* create();
    std::function<void(int keyCode)> onPressed;
    std::function<void(int keyCode)> onReleased;
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* node() const { return node_; }

  private:
    friend class EventDispatcher;
    bool enabled_ = true;
    Node* node_ = nullptr;
};

}  // namespace eng

#pragma once
// A one-by-one touch listener attached to a node. A began handler that returns true claims the
// touch: the listener then gets its moved/ended/cancelled calls, and when it swallows, no
// listener below it (earlier in drawing order) sees the touch at all.
#include <functional>

#include "engine/core/RefCounted.h"
#include "engine/core/Touch.h"

namespace eng {

class Node;

class TouchListener : public RefCounted {
  public:
    static TouchListener* create();
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    // A shield: a swallowing listener that claims every touch on its node while this says so.
    // What it covers, drawn below it, cannot be reached by a tap, so the focus skips it too.
    std::function<bool()> shieldsBelow;
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool swallowsTouches() const { return swallow_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* node() const { return node_; }

  private:
    friend class EventDispatcher;
    bool swallow_ = false;
    bool enabled_ = true;
    Node* node_ = nullptr;
};

}  // namespace eng

#pragma once
// Touch and key dispatch. Listeners are attached to nodes and go away with them (when the node
// is destroyed); a listener whose node is not running gets nothing.
//
// Touch order: listeners whose node is drawn last come first (painter's order of the running
// scene, reversed). A claimed touch's later phases go only to the listeners that claimed it.
//
// Backends queue input at any time of the frame; the director delivers the queue at step 2 of
// the next frame. While a transition runs (or input is switched off) queued input is dropped.
#include <vector>

#include "engine/core/KeyListener.h"
#include "engine/core/Ref.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchListener.h"

namespace eng {

class Node;

class EventDispatcher {
  public:
    static void addTouchListener(TouchListener* l, Node* node);
    static void addKeyListener(KeyListener* l, Node* node);
    static void removeTouchListener(TouchListener* l);
    static void removeKeyListener(KeyListener* l);
    // Every listener of this node (the node's destructor calls it).
    static void removeListenersOf(Node* node);
    static int touchListenerCount();
    static int keyListenerCount();

    // Queued input (backends, the driver).
    static void queueTouch(Touch::Phase phase, int id, Vec2 location);
    static void queueKey(int keyCode, bool pressed);
    // Step 2 of the frame.
    static void deliverQueued();
    static int queuedCount();

    // Immediate dispatch (tests and the queue).
    static void dispatchTouch(Touch::Phase phase, int id, Vec2 location);
    static void dispatchKey(int keyCode, bool pressed);

    // True when a point of this node is covered by a shield drawn above it: a tap there would be
    // claimed by the shield before the node's own listener could see it.
    static bool isShielded(const Node* node, Vec2 point);

    static void setEnabled(bool on);
    static bool isEnabled();
    static void reset();
};

}  // namespace eng

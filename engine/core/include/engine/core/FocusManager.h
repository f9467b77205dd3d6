#pragma once
// Keys and game controllers reach what a finger reaches. Every scene has one focus manager; the
// event dispatcher hands it each key pressed while the scene runs (before the key listeners,
// which still get every key).
//
// Targets are the nodes of the scene marked as focus targets (buttons are from the start) that
// can be tapped now: running, visible with every ancestor, not fully transparent, an enabled
// button in an enabled group, a non-empty box whose centre lies on screen.
//
// Keys:
//  - while no focus is shown, the first arrow, Tab, Shift+Tab, Enter or Space only shows it:
//    where it stood if that is still a target, else on the target nearest to where the last
//    focus was, else on the scene's first target (setFirst), else the first in reading order;
//    a target marked never-first (back buttons, advertisements, links out) is never chosen so:
//    with nothing else there, the key shows nothing, so two quick presses cannot leave a scene;
//  - Tab and Shift+Tab cycle in reading order: top to bottom, then left to right, by centre
//    (targets whose centres lie within half the row's first target's height of its centre form
//    one row, so a row that bobs a little stays a row);
//  - an arrow moves to the nearest target whose centre lies within 45 degrees of that direction;
//    with none there the focus stays;
//  - Enter and Space tap the target's centre: a touch began and ended there, delivered like a
//    finger's, so every handler, sound, guard and timing is the tap's.
// A touch from the player (queued by a backend or the driver) hides the focus until the next key.
// A focused node that leaves the scene (a question's flags made anew, a prompt that removes
// itself) hands the shown focus to the target nearest to where it was (never-first ones left
// out), as soon as there is one. A scene that knows where the focus belongs next (the middle
// flag of a new question) says so with focusWhenReady: until that node can be tapped the focus
// keys do nothing and no other node takes the focus.
#include <functional>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace eng {

class DrawList;
class Node;

class FocusManager {
  public:
    // The touch id of a press made by a key; fingers and the mouse never use it.
    static constexpr int kPressTouchId = -7;

    explicit FocusManager(Node* root) : root_(root) {}

    // True when the key was one of the focus keys (it was handled then).
    bool keyPressed(int keyCode);
    // The focused node while the focus is shown and it is still a target, else nullptr.
    Node* focused() const;
    bool isShown() const { return shown_; }
    // Shows the focus on `n` (a target of this scene) at once.
    void focus(Node* n);
    void hide() { shown_ = false; }
    // The scene's own first target: what a child came to the scene for. Asked each time the
    // focus is first shown on the scene; while that node is still on its way in (visible in the
    // scene but not a target yet) the key shows nothing; nullptr or a node not in the scene
    // leaves the choice to the reading order.
    void setFirst(std::function<Node*()> first) { first_ = std::move(first); }
    // The focus goes to `n` (a node of this scene) as soon as it is a target, shown if the focus
    // is shown then. Until then focus keys do nothing. Dropped if `n` leaves the scene first.
    void focusWhenReady(Node* n);

    // The scene's targets now, in reading order.
    std::vector<Node*> targets() const;
    bool isTarget(const Node* n) const;
    // Where a press taps: the centre of the node's world box.
    static Vec2 centreOf(const Node* n);

    // Once a frame before drawing: passes on the focus of a node that left the scene.
    void update();
    // Appends the ring around the focused target (nothing while hidden), `time` pulsing it.
    void drawRing(DrawList& list, double time) const;

  private:
    bool inScene(const Node* n) const;
    Node* nearestToLast(const std::vector<Node*>& order) const;
    // Where a focus that is not shown starts: nullptr when only never-first targets are there.
    Node* startingPoint(const std::vector<Node*>& order) const;
    // Ends a waiting focusWhenReady: taken once its node is a target, dropped once it left.
    void settlePending();
    Node* pick(int keyCode, const std::vector<Node*>& order) const;
    void press(Node* n);

    Node* root_;
    Ref<Node> focused_;
    Ref<Node> pending_;
    std::function<Node*()> first_;
    bool shown_ = false;
    bool haveLast_ = false;
    mutable Vec2 lastCentre_;
};

}  // namespace eng

#pragma once
// The scene-graph node. Geometry: a node sits at `position` in its parent's space with its
// `anchor` point (fractions of its content size) on that position, is scaled, then rotated
// clockwise in degrees. Rotation is kept as two angles, one per axis: setRotation sets both;
// setRotationSkewX turns the node's y axis and setRotationSkewY its x axis, so 90 degrees on
// one of them turns the node edge-on.
//
// Ownership: a parent retains its children; everything else keeps plain pointers. A node that
// was created and never added is released at the end of the frame.
//
// Running: a node is running between onEnter and onExit, i.e. while it is part of the running
// scene (or of a transition's incoming/outgoing scene). Its actions and timers only advance
// while it runs; started on a node that is not running they wait.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

class Action;
class DrawList;

class Node : public RefCounted {
  public:
    static constexpr int kNoTag = -1;

    Node();
    ~Node() override;
    static Node* create();

    // --- geometry
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 position() const { return position_; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    void setAnchor(Vec2 a);
    Vec2 anchor() const { return anchor_; }
    void setContentSize(Size s);
    Size contentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Both axis angles at once; rotation() reports the x-axis angle.
    void setRotation(float degrees);
    float rotation() const { return rotationX_; }
    void setRotationSkewX(float degrees);
    void setRotationSkewY(float degrees);
    float rotationSkewX() const { return rotationX_; }
    float rotationSkewY() const { return rotationY_; }

    // Local -> parent space.
    Affine localTransform() const;
    // Local -> world (the scene's space, which is the design space).
    Affine worldTransform() const;
    // The content rectangle transformed into the parent's space, axis-aligned.
    Rect boundingBox() const;
    // The same in world space: what hit tests use. Empty at scale 0.
    Rect worldBoundingBox() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // World position of the anchor point.
    Vec2 worldAnchorPosition() const;

    // --- appearance
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o);
    uint8_t opacity() const { return opacity_; }
    virtual void setColor(Color3B c);
    Color3B color() const { return color_; }
    // With cascading on, this node's displayed opacity/colour multiplies its children's.
    void setCascadeOpacity(bool on) { cascadeOpacity_ = on; }
    void setCascadeColor(bool on) { cascadeColor_ = on; }
    bool cascadesOpacity() const { return cascadeOpacity_; }
    bool cascadesColor() const { return cascadeColor_; }
    // What is drawn: own values multiplied by cascading ancestors'.
    uint8_t displayedOpacity() const;
    Color3B displayedColor() const;

    // --- identity
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }
    void setUserObject(std::any o) { userObject_ = std::move(o); }
    const std::any& userObject() const { return userObject_; }
    // A focus target can be reached with the arrow keys and Tab and pressed with Enter or Space
    // (which taps its centre). Scenes mark the nodes they hit-test themselves; buttons are
    // targets from the start.
    void setFocusTarget(bool on) { focusTarget_ = on; }
    bool isFocusTarget() const { return focusTarget_; }
    // A target the focus never lands on by itself (a back button, an advertisement, a link out):
    // only an arrow or Tab from another target reaches it. See FocusManager.
    void setFocusNeverFirst(bool on) { focusNeverFirst_ = on; }
    bool isFocusNeverFirst() const { return focusNeverFirst_; }
    // The class name as printed by dump ("Sprite", "SceneMenu"): the dynamic type, no namespace.
    std::string className() const;

    // --- tree
    // Children are drawn by ascending local z-order; equal z keeps insertion order.
    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, int tag);
    void addChild(Node* child, int localZ, const std::string& name);
    // cleanup stops the child's (and its subtree's) actions and timers.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* childByTag(int tag) const;
    Node* childByName(const std::string& name) const;
    // In drawing order: by local z-order, ties in insertion order.
    // In drawing order: by z-order, then by when they were added.
    const std::vector<Node*>& children() const {
        if (childrenUnsorted_) sortChildren();
        return children_;
    }
    int childCount() const { return static_cast<int>(children_.size()); }
    Node* parent() const { return parent_; }
    void setLocalZOrder(int z);
    int localZOrder() const { return localZ_; }

    // --- lifecycle
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // --- actions (the node's share of the action manager)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    int runningActionCount() const;

    // --- timers (the node's share of the scheduler)
    using TimerFn = std::function<void(float dt)>;
    // Per-frame update(dt).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // A timer under `key`: fires every `interval` seconds (0 = every frame), `repeat` extra
    // times after the first (-1 = forever), the first time after `delay`.
    void schedule(TimerFn fn, float interval, const std::string& key);
    void schedule(TimerFn fn, float interval, int repeat, float delay, const std::string& key);
    void scheduleOnce(TimerFn fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllTimers();
    bool isScheduled(const std::string& key) const;

    // --- drawing: appends this node's own items (not its children) in world space.
    virtual void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color);
    // Appends this node and its visible subtree in drawing order.
    virtual void visit(DrawList& list, const Affine& parentWorld, uint8_t parentOpacity, Color3B parentColor);
    // While set, `then` runs once `n` and its children are drawn, in the same visit: the focus
    // ring goes there, so what the scene draws above the node (a pop-up) covers the ring too.
    // nullptr clears it. The director sets it for one frame's visit.
    static void setDrawnAfter(const Node* n, std::function<void(DrawList&)> then);

  protected:
    void markTransformDirty();

  private:
    void insertChild(Node* child, int localZ);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    int tag_ = kNoTag;
    bool focusTarget_ = false;
    bool focusNeverFirst_ = false;
    std::string name_;
    std::any userObject_;
    Node* parent_ = nullptr;
    // A z-order change only marks the parent; the children are sorted once when next read, so
    // changing many siblings' z-orders costs one sort instead of one per change.
    void sortChildren() const;
    mutable std::vector<Node*> children_;
    mutable bool childrenUnsorted_ = false;
    int localZ_ = 0;
    unsigned arrival_ = 0;
    unsigned nextArrival_ = 0;
    bool running_ = false;
    mutable Affine localCache_;
    mutable bool localDirty_ = true;
};

}  // namespace eng

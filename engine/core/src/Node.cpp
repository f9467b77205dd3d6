/*
 * Keeps the scene tree, works out each node's transform, opacity and colour, and walks the tree to
 * draw it. A parent holds one reference on each child from insertion to removal, while the child
 * points back without owning. Siblings are ordered by z and then arrival, and a change of z only
 * marks that order stale. Drawing passes the combined state down from parent to child, whereas the
 * query methods climb the parent pointers. Timers and actions live in Scheduler and ActionManager
 * under the node's address, so they are withdrawn in cleanup() and again on destruction.
 */
#include "engine/core/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/core/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/DrawList.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/actions/Action.h"

namespace eng {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Node::Node() = default;

Node::~Node() {
    for (Node* c : children()) {
        // A child that someone else still holds survives the release, so its pointer to this node
        // has to be cleared first.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    Scheduler::unscheduleAll(this);
    ActionManager::removeAllOf(this);
    EventDispatcher::removeListenersOf(this);
}

Node* Node::create() {
    Node* n = new Node();
    n->autorelease();
    return n;
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    markTransformDirty();
}
void Node::setAnchor(Vec2 a) {
    anchor_ = a;
    markTransformDirty();
}
void Node::setContentSize(Size s) {
    contentSize_ = s;
    markTransformDirty();
}
void Node::setScale(float s) {
    setScale(s, s);
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}
void Node::setScaleX(float sx) {
    setScale(sx, scaleY_);
}
void Node::setScaleY(float sy) {
    setScale(scaleX_, sy);
}
void Node::setRotation(float degrees) {
    rotationX_ = rotationY_ = degrees;
    markTransformDirty();
}
void Node::setRotationSkewX(float degrees) {
    rotationX_ = degrees;
    markTransformDirty();
}
void Node::setRotationSkewY(float degrees) {
    rotationY_ = degrees;
    markTransformDirty();
}
// Only this node's own matrix is cached. World transforms are multiplied afresh on each request,
// so descendants need no marking.
void Node::markTransformDirty() {
    localDirty_ = true;
}

Affine Node::localTransform() const {
    if (!localDirty_) return localCache_;
    // The x axis turns by the y angle and the y axis by the x angle (clockwise, y up), so each
    // angle alone can fold the node edge-on around one axis.
    float cy = 1, sy = 0, cx = 1, sx = 0;
    if (rotationY_ != 0) {
        cy = std::cos(rotationY_ * kDegToRad);
        sy = std::sin(rotationY_ * kDegToRad);
    }
    if (rotationX_ != 0) {
        cx = std::cos(rotationX_ * kDegToRad);
        sx = std::sin(rotationX_ * kDegToRad);
    }
    Affine t;
    // At scale 1 and 90 degrees on both angles, a is 0 and b is -1: the x axis points down, which
    // is clockwise with y up.
    t.a = scaleX_ * cy;
    t.b = -scaleX_ * sy;
    t.c = scaleY_ * sx;
    t.d = scaleY_ * cx;
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // Shifts the result so that the anchor point lands on position_. An unrotated 100x50 node with
    // anchor (0.5, 0.5) at (200, 100) gets tx 150 and ty 75.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    localCache_ = t;
    localDirty_ = false;
    return t;
}

Affine Node::worldTransform() const {
    Affine t = localTransform();
    // Each parent is multiplied on the left, so a point goes through the node's own transform
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    return localTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::worldBoundingBox() const {
    return worldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    Affine inv;
    // When the transform cannot be inverted, the caller gets a default Vec2 and no sign of
    // failure.
    if (!worldTransform().invert(inv)) return {};
    return inv.apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return worldTransform().apply(local);
}

Vec2 Node::worldAnchorPosition() const {
    return convertToWorldSpace({anchor_.x * contentSize_.width, anchor_.y * contentSize_.height});
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
}
void Node::setColor(Color3B c) {
    color_ = c;
}

uint8_t Node::displayedOpacity() const {
    unsigned o = opacity_;
    // The climb ends at the first ancestor that does not cascade, and that ancestor's own opacity
    // is left out. A node at 128 under a cascading parent at 128 shows at 64.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) o = o * p->opacity_ / 255;
    return static_cast<uint8_t>(o);
}

Color3B Node::displayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

std::string Node::className() const {
    // Gives the dynamic type, so a subclass reports its own name without overriding anything.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled) ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, hence free; on failure it is null, which
    // free accepts.
    std::free(demangled);
    // Keeps what follows the last "::", so eng::Label becomes Label.
    const size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

// --- tree

void Node::insertChild(Node* child, int localZ) {
    assert(child != this && !child->parent_ && "a node has one parent");
    // Repeats the assert's test for builds with NDEBUG, where a second parent is refused with a
    // log line instead of a stop.
    if (child == this || child->parent_) {
        Log::print("Node: %s already has a parent; not added again", child->className().c_str());
        return;
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    // The counter only grows, so a child removed and added again goes behind its siblings of the
    // same z.
    child->arrival_ = nextArrival_++;
    // Sorted by (z, arrival): the new child goes after every child with the same or lower z.
    children();
    // The binary search needs a sorted vector, hence the children() call before it. With siblings
    // at z 0, 0 and 5, a new child at 0 becomes the third.
    auto it = std::upper_bound(children_.begin(), children_.end(), localZ,
                               [](int z, const Node* n) { return z < n->localZ_; });
    children_.insert(it, child);
    // Comes last, so that onEnter() finds the child already linked and in its place.
    if (running_) child->onEnter();
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZ_ : 0);
}
void Node::addChild(Node* child, int localZ) {
    if (!child) return;
    insertChild(child, localZ);
}
void Node::addChild(Node* child, int localZ, int tag) {
    if (!child) return;
    child->tag_ = tag;
    insertChild(child, localZ);
}
void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    insertChild(child, localZ);
}

// Does nothing unless the node is a direct child. The child leaves the list before its callbacks
// run, but parent_ stays set through onExit() and cleanup(). The release comes last because it may
// destroy the child.
void Node::removeChild(Node* child, bool cleanupChild) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

// Removes just the first match in sibling order; others with the same tag stay.
void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* c = childByTag(tag)) removeChild(c, cleanupChild);
}

void Node::removeAllChildren(bool cleanupChildren) {
    std::vector<Node*> old;
    children();
    // Empties the list before any callback runs, so a child added from an onExit() goes into the
    // new list and is kept.
    old.swap(children_);
    for (Node* c : old) {
        if (c->running_) c->onExit();
        if (cleanupChildren) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

// The parent's reference may be the last one, so the node may be gone when this returns.
void Node::removeFromParent(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

Node* Node::childByTag(int tag) const {
    for (Node* c : children())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    for (Node* c : children())
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    // Sorting is put off, so several z changes in a row cost one sort. The arrival number is kept,
    // which settles the node's place among equals.
    if (parent_) parent_->childrenUnsorted_ = true;
}

void Node::sortChildren() const {
    // (z, arrival) is unique per sibling: the order does not depend on the sort's stability.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZ_ != r->localZ_ ? l->localZ_ < r->localZ_ : l->arrival_ < r->arrival_;
    });
    childrenUnsorted_ = false;
}

// --- lifecycle

void Node::onEnter() {
    // Set before the children are walked, so a child inserted by a callback is entered at once by
    // insertChild().
    running_ = true;
    // A copy: an onEnter may add or remove siblings.
    const std::vector<Node*> kids = children();
    // Passes over a child that has moved to another parent or was already entered, so it does not
    // get a second onEnter() from here.
    for (Node* c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    const std::vector<Node*> kids = children();
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Covers the whole subtree, running or not. Event listeners are not withdrawn here; the destructor
// does that.
void Node::cleanup() {
    ActionManager::removeAllOf(this);
    Scheduler::unscheduleAll(this);
    const std::vector<Node*> kids = children();
    for (Node* c : kids) c->cleanup();
}

// --- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    ActionManager::add(action, this);
    return action;
}
void Node::stopAllActions() {
    ActionManager::removeAllOf(this);
}
void Node::stopAction(Action* action) {
    if (action) ActionManager::remove(action);
}
void Node::stopActionByTag(int tag) {
    ActionManager::removeByTag(this, tag);
}
Action* Node::actionByTag(int tag) const {
    return ActionManager::findByTag(this, tag);
}
int Node::runningActionCount() const {
    return ActionManager::countOf(this);
}

// --- timers

void Node::scheduleUpdate() {
    // The callback captures a bare this; it is the destructor's unscheduleAll() that keeps it from
    // outliving the node.
    Scheduler::schedule(
        this, Scheduler::kUpdateKey, [this](float dt) { update(dt); }, 0, -1, 0);
}
void Node::unscheduleUpdate() {
    Scheduler::unschedule(this, Scheduler::kUpdateKey);
}
void Node::update(float) {}
void Node::schedule(TimerFn fn, float interval, const std::string& key) {
    Scheduler::schedule(this, key, std::move(fn), interval, -1, 0);
}
void Node::schedule(TimerFn fn, float interval, int repeat, float delay, const std::string& key) {
    Scheduler::schedule(this, key, std::move(fn), interval, repeat, delay);
}
void Node::scheduleOnce(TimerFn fn, float delay, const std::string& key) {
    Scheduler::schedule(this, key, std::move(fn), 0, 0, delay);
}
void Node::unschedule(const std::string& key) {
    Scheduler::unschedule(this, key);
}
void Node::unscheduleAllTimers() {
    Scheduler::unscheduleAll(this);
}
bool Node::isScheduled(const std::string& key) const {
    return Scheduler::isScheduled(this, key);
}

// --- drawing

void Node::drawSelf(DrawList&, const Affine&, uint8_t, Color3B) {}

namespace {
// A single slot for the whole program: setting a new node replaces the earlier one.
struct DrawnAfter {
    const Node* node = nullptr;
    std::function<void(DrawList&)> then;
};
DrawnAfter& drawnAfter() {
    static DrawnAfter d;
    return d;
}
}  // namespace

void Node::visit(DrawList& list, const Affine& parentWorld, uint8_t parentOpacity, Color3B parentColor) {
    // A hidden node skips its whole subtree, and also the callback set by setDrawnAfter() for any
    // node in it.
    if (!visible_) return;
    const Affine world = parentWorld * localTransform();
    const uint8_t shownOpacity = static_cast<uint8_t>(unsigned(opacity_) * parentOpacity / 255);
    const Color3B shownColor{uint8_t(unsigned(color_.r) * parentColor.r / 255),
                             uint8_t(unsigned(color_.g) * parentColor.g / 255),
                             uint8_t(unsigned(color_.b) * parentColor.b / 255)};
    const uint8_t childOpacity = cascadeOpacity_ ? shownOpacity : 255;
    // The default Color3B has to be white for this to agree with displayedColor(), which leaves
    // out a parent that does not cascade.
    const Color3B childColor = cascadeColor_ ? shownColor : Color3B{};
    // A reference, not a copy: drawSelf() must not add or remove children, as that would shift the
    // entries under i.
    const std::vector<Node*>& kids = children();
    size_t i = 0;
    // Children with negative z are drawn behind the node and the rest in front, with i carrying
    // over: for z -1, 0 and 2 the order is -1, the node, 0, 2. This relies on the children being
    // sorted.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i)
        kids[i]->visit(list, world, childOpacity, childColor);
    drawSelf(list, world, shownOpacity, shownColor);
    for (; i < kids.size(); ++i) kids[i]->visit(list, world, childOpacity, childColor);
    DrawnAfter& after = drawnAfter();
    // Runs once the node's whole subtree is in the list, so what it adds follows them. The stored
    // node is only compared, not dereferenced.
    if (this == after.node && after.then) after.then(list);
}

void Node::setDrawnAfter(const Node* n, std::function<void(DrawList&)> then) {
    drawnAfter().node = n;
    drawnAfter().then = n ? std::move(then) : nullptr;
}

}  // namespace eng

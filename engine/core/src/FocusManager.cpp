#include "engine/core/FocusManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Button.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FocusRing.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Node.h"
#include "engine/core/View.h"

namespace eng {
namespace {

// Goes on below a target as well, so nested targets are found; the starting node itself is not
// included.
void collect(Node* n, std::vector<Node*>& out) {
    for (Node* c : n->children()) {
        if (c->isFocusTarget()) out.push_back(c);
        collect(c, out);
    }
}

bool isMove(int code) {
    return code == kKeyLeft || code == kKeyRight || code == kKeyUp || code == kKeyDown || code == kKeyTab ||
           code == kKeyShiftTab;
}

bool isPress(int code) {
    return code == kKeyEnter || code == kKeySpace;
}

Vec2 directionOf(int code) {
    switch (code) {
        case kKeyLeft:
            return {-1, 0};
        case kKeyRight:
            return {1, 0};
        case kKeyUp:
            return {0, 1};  // design space grows upwards
        // Stands for the down key: pick handles both tab keys before it asks for a direction.
        default:
            return {0, -1};
    }
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

Vec2 FocusManager::centreOf(const Node* n) {
    const Rect b = n->worldBoundingBox();
    return {b.minX() + b.size.width / 2, b.minY() + b.size.height / 2};
}

// With no root set this is false for any node, as the walk up stops before it could compare with
// null.
bool FocusManager::inScene(const Node* n) const {
    for (const Node* p = n; p; p = p->parent())
        if (p == root_) return n->isRunning();
    return false;
}

bool FocusManager::isTarget(const Node* n) const {
    if (!n || !n->isFocusTarget() || !inScene(n) || !n->isVisibleInTree()) return false;
    if (n->displayedOpacity() == 0) return false;
    // A disabled button or group rules out the nodes beneath it too, so the walk covers the node
    // and its ancestors.
    for (const Node* p = n; p; p = p->parent()) {
        if (auto* b = dynamic_cast<const Button*>(p); b && !b->isEnabled()) return false;
        if (auto* g = dynamic_cast<const ButtonGroup*>(p); g && !g->isEnabled()) return false;
    }
    const Rect box = n->worldBoundingBox();
    if (box.empty()) return false;
    const Vec2 o = View::visibleOrigin();
    const Size v = View::visibleSize();
    // The centre decides, because press sends its touch there: a target partly off screen still
    // counts while its centre is visible.
    if (!Rect(o.x, o.y, v.width, v.height).contains(centreOf(n))) return false;
    return !EventDispatcher::isShielded(n, centreOf(n));
}

std::vector<Node*> FocusManager::targets() const {
    std::vector<Node*> all;
    if (root_) collect(root_, all);
    std::erase_if(all, [this](Node* n) { return !isTarget(n); });
    std::stable_sort(all.begin(), all.end(), [](Node* a, Node* b) { return centreOf(a).y > centreOf(b).y; });
    for (size_t i = 0; i < all.size();) {
        const float headY = centreOf(all[i]).y;
        // Targets form one row while their centre is at most half the head's height below the
        // head's centre. With a head 40 high at y 300 the reach is 20, so a centre at 285 joins
        // the row and one at 270 starts the next. Measuring from the head keeps a staircase of
        // targets from merging into one row.
        const float reach = std::max(1.0f, all[i]->worldBoundingBox().size.height / 2);
        size_t end = i + 1;
        while (end < all.size() && headY - centreOf(all[end]).y <= reach) ++end;
        std::stable_sort(all.begin() + long(i), all.begin() + long(end),
                         [](Node* a, Node* b) { return centreOf(a).x < centreOf(b).x; });
        i = end;
    }
    return all;
}

Node* FocusManager::focused() const {
    return shown_ && isTarget(focused_.get()) ? focused_.get() : nullptr;
}

void FocusManager::focus(Node* n) {
    if (!isTarget(n)) return;
    focused_ = n;
    shown_ = true;
    haveLast_ = true;
    lastCentre_ = centreOf(n);
}

// Needs a focused node and a non-empty order, which keyPressed makes sure of. Tab wraps around at
// the ends, while an arrow returns null when nothing lies that way, and the focus then stays.
Node* FocusManager::pick(int keyCode, const std::vector<Node*>& order) const {
    Node* cur = focused_.get();
    if (keyCode == kKeyTab || keyCode == kKeyShiftTab) {
        auto it = std::find(order.begin(), order.end(), cur);
        const long n = long(order.size());
        const long i = it - order.begin();
        // The remainder can be negative in C++, hence the added n: shift-tab from index 0 of 3
        // gives (-1 + 3) % 3 = 2, the last target.
        return order[size_t(((keyCode == kKeyTab ? i + 1 : i - 1) % n + n) % n)];
    }
    const Vec2 from = centreOf(cur);
    const Vec2 dir = directionOf(keyCode);
    Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Node* t : order) {
        if (t == cur) continue;
        const Vec2 c = centreOf(t);
        const float dx = c.x - from.x, dy = c.y - from.y;
        // Going right, a target 30 across and 20 up has along 30 and across 20 and qualifies; one
        // 30 across and 40 up does not.
        const float along = dx * dir.x + dy * dir.y;
        const float across = std::fabs(dx * dir.y - dy * dir.x);
        // Within 45 degrees of the direction; exactly on the diagonal counts for both sides.
        if (along <= 0 || across > along * (1 + 1e-5f)) continue;
        const float d = distance(c, from);
        if (d < bestDistance) {  // ties keep the one first in reading order
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

bool FocusManager::keyPressed(int keyCode) {
    if (!isMove(keyCode) && !isPress(keyCode)) return false;
    settlePending();
    if (pending_) return true;  // the scene moves the focus on as soon as its node is ready
    const std::vector<Node*> order = targets();
    if (order.empty()) return true;
    if (!focused()) {
        if (Node* start = startingPoint(order)) focus(start);
        return true;
    }
    if (isPress(keyCode)) {
        press(focused_.get());
        return true;
    }
    if (Node* next = pick(keyCode, order)) focus(next);
    return true;
}

Node* FocusManager::startingPoint(const std::vector<Node*>& order) const {
    // Where it stood if that is still a target, else near where the last one was (a question's
    // flags rebuilt), else the scene's own first target, else the start of the reading order.
    if (isTarget(focused_.get())) return focused_.get();
    std::vector<Node*> allowed = order;
    std::erase_if(allowed, [](Node* n) { return n->isFocusNeverFirst(); });
    if (allowed.empty()) return nullptr;
    if (haveLast_) return nearestToLast(allowed);
    if (first_) {
        Node* f = first_();
        if (isTarget(f) && !f->isFocusNeverFirst()) return f;
        // Still on its way in (growing from scale 0, fading in): the key waits for it rather
        // than showing the focus on something the child did not come for.
        if (f && inScene(f) && f->isVisibleInTree() && !f->isFocusNeverFirst()) return nullptr;
    }
    return allowed.front();
}

// The order must not be empty, since the result is dereferenced; both callers check this first.
Node* FocusManager::nearestToLast(const std::vector<Node*>& order) const {
    // Ties keep the one first in reading order.
    return *std::min_element(order.begin(), order.end(), [this](Node* a, Node* b) {
        return distance(centreOf(a), lastCentre_) < distance(centreOf(b), lastCentre_);
    });
}

void FocusManager::focusWhenReady(Node* n) {
    // The node the focus was on is left at once: nothing is pressed by mistake meanwhile.
    focused_ = nullptr;
    pending_ = n;
    settlePending();
}

void FocusManager::settlePending() {
    if (!pending_) return;
    if (!inScene(pending_.get())) {
        pending_ = nullptr;
        return;
    }
    if (!isTarget(pending_.get())) return;
    focused_ = pending_;
    pending_ = nullptr;
    haveLast_ = true;
    lastCentre_ = centreOf(focused_.get());
}

void FocusManager::update() {
    settlePending();
    if (pending_ || !shown_ || !focused_ || inScene(focused_.get())) return;
    std::vector<Node*> order = targets();
    std::erase_if(order, [](Node* n) { return n->isFocusNeverFirst(); });
    if (!order.empty()) focus(nearestToLast(order));
}

void FocusManager::press(Node* n) {
    // Kept alive through the press: the tap may remove it.
    Ref<Node> keep(n);
    const Vec2 at = centreOf(n);
    // Remembered before the touch goes out, so that update can find the nearest target if the tap
    // removes this node.
    lastCentre_ = at;
    EventDispatcher::dispatchTouch(Touch::Phase::Began, kPressTouchId, at);
    EventDispatcher::dispatchTouch(Touch::Phase::Ended, kPressTouchId, at);
}

void FocusManager::drawRing(DrawList& list, double time) const {
    Node* n = focused();
    if (!n) return;
    lastCentre_ = centreOf(n);  // a target that moves takes the memory of the focus along
    // The whole ring stays on screen: around a button at an edge (Back, Next, the side tab) it
    // comes in over the button's own margin rather than being cut off.
    const float reach = FocusRing::kGapMax + FocusRing::kBand + 2 * FocusRing::kEdge;
    const Vec2 o = View::visibleOrigin();
    const Size v = View::visibleSize();
    const Rect box = n->worldBoundingBox();
    const float minX = std::max(box.minX(), o.x + reach), maxX = std::min(box.maxX(), o.x + v.width - reach);
    const float minY = std::max(box.minY(), o.y + reach), maxY = std::min(box.maxY(), o.y + v.height - reach);
    if (minX >= maxX || minY >= maxY) {
        FocusRing::append(list, box, time);  // a box squeezed to nothing: as it is
        return;
    }
    FocusRing::append(list, Rect(minX, minY, maxX - minX, maxY - minY), time);
}

}  // namespace eng

#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/AlertOverlay.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace eng {

TouchListener* TouchListener::create() {
    auto* l = new TouchListener();
    l->autorelease();
    return l;
}

KeyListener* KeyListener::create() {
    auto* l = new KeyListener();
    l->autorelease();
    return l;
}

namespace {

// One record serves both kinds of event: isKey decides whether key and pressed count, or phase, id
// and location.
struct Queued {
    bool isKey = false;
    Touch::Phase phase = Touch::Phase::Began;
    int id = 0;
    Vec2 location;
    int key = 0;
    bool pressed = false;
};

// The references keep claimants alive until the touch is over, even if they leave the listener
// list meanwhile.
struct TouchState {
    Touch touch;
    std::vector<Ref<TouchListener>> claimedBy;
};

struct State {
    std::vector<Ref<TouchListener>> touchListeners;
    std::vector<Ref<KeyListener>> keyListeners;
    std::vector<Queued> queue;
    std::map<int, TouchState> touches;
    bool enabled = true;
};

State& st() {
    static State s;
    return s;
}

// Painter's order of the running scene: later = drawn later = on top.
void numberNodes(const Node* n, std::unordered_map<const Node*, int>& order, int& next) {
    size_t i = 0;
    const auto& kids = n->children();
    // Relies on children being sorted by localZOrder, since the first loop stops at the first
    // child that is not negative. For a parent with children A at -1 and B at 0, the numbers are A
    // 0, parent 1, B 2, so A lies under its parent and B above it.
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) numberNodes(kids[i], order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i) numberNodes(kids[i], order, next);
}

// Asked at delivery and not when an event is queued, so an event queued during a transition still
// gets through if the transition is over by then.
bool inputAllowed() {
    return st().enabled && !Director::isInTransition();
}

// Returns a fresh list of references, so a callback can change the registered listeners while the
// caller iterates. Listeners that are disabled, or whose node is not running or not under the
// running scene, are left out; without a running scene the result is empty.
template <class L>
std::vector<Ref<L>> topFirst(const std::vector<Ref<L>>& listeners) {
    std::vector<Ref<L>> out;
    Scene* scene = Director::runningScene();
    if (!scene) return out;
    std::unordered_map<const Node*, int> order;
    int next = 0;
    numberNodes(scene, order, next);
    std::vector<std::pair<int, Ref<L>>> ranked;
    for (const auto& l : listeners) {
        if (!l->node() || !l->isEnabled() || !l->node()->isRunning()) continue;
        auto it = order.find(l->node());
        if (it == order.end()) continue;
        ranked.emplace_back(it->second, l);
    }
    // Stable: several listeners on one node keep the order they were added in.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& r : ranked) out.push_back(r.second);
    return out;
}

void cancelClaims(int id) {
    auto it = st().touches.find(id);
    if (it == st().touches.end()) return;
    // Copied and erased before the callbacks run, so a callback that comes back into the
    // dispatcher finds this touch already gone and cannot cancel it twice.
    TouchState ts = it->second;
    st().touches.erase(it);
    for (auto& l : ts.claimedBy)
        if (l->node() && l->onCancelled) l->onCancelled(ts.touch);
}

}  // namespace

void EventDispatcher::addTouchListener(TouchListener* l, Node* node) {
    if (!l || !node) return;
    l->node_ = node;
    st().touchListeners.emplace_back(l);
}

void EventDispatcher::addKeyListener(KeyListener* l, Node* node) {
    if (!l || !node) return;
    l->node_ = node;
    st().keyListeners.emplace_back(l);
}

void EventDispatcher::removeTouchListener(TouchListener* l) {
    auto& v = st().touchListeners;
    auto it = std::find(v.begin(), v.end(), l);
    if (it == v.end()) return;
    // The extra reference keeps the listener alive across the erase, so it cannot be destroyed
    // before the list is whole again. Clearing node_ tells a delivery loop that still holds this
    // listener to skip it.
    Ref<TouchListener> keep = *it;
    keep->node_ = nullptr;
    v.erase(it);
}

void EventDispatcher::removeKeyListener(KeyListener* l) {
    auto& v = st().keyListeners;
    auto it = std::find(v.begin(), v.end(), l);
    if (it == v.end()) return;
    Ref<KeyListener> keep = *it;
    keep->node_ = nullptr;
    v.erase(it);
}

void EventDispatcher::removeListenersOf(Node* node) {
    State& s = st();
    std::vector<Ref<RefCounted>> keep;  // released after the lists are consistent
    // Marks first and erases afterwards: both lists are swept by the null node_ set here, while
    // keep holds the listeners.
    for (auto& l : s.touchListeners)
        if (l->node_ == node) {
            l->node_ = nullptr;
            keep.emplace_back(l.get());
        }
    for (auto& l : s.keyListeners)
        if (l->node_ == node) {
            l->node_ = nullptr;
            keep.emplace_back(l.get());
        }
    if (keep.empty()) return;
    std::erase_if(s.touchListeners, [](const Ref<TouchListener>& l) { return !l->node_; });
    std::erase_if(s.keyListeners, [](const Ref<KeyListener>& l) { return !l->node_; });
}

int EventDispatcher::touchListenerCount() {
    return static_cast<int>(st().touchListeners.size());
}
int EventDispatcher::keyListenerCount() {
    return static_cast<int>(st().keyListeners.size());
}

void EventDispatcher::queueTouch(Touch::Phase phase, int id, Vec2 location) {
    Queued q;
    q.phase = phase;
    q.id = id;
    q.location = location;
    st().queue.push_back(q);
}

void EventDispatcher::queueKey(int keyCode, bool pressed) {
    Queued q;
    q.isKey = true;
    q.key = keyCode;
    q.pressed = pressed;
    st().queue.push_back(q);
}

int EventDispatcher::queuedCount() {
    return static_cast<int>(st().queue.size());
}

void EventDispatcher::deliverQueued() {
    std::vector<Queued> now;
    // Swapping empties the shared queue before delivery, so events queued by a callback wait for
    // the next call and cannot disturb this loop.
    now.swap(st().queue);
    for (const Queued& q : now) {
        if (q.isKey) {
            dispatchKey(q.key, q.pressed);
            continue;
        }
        // The player went back to a finger or the mouse: the focus hides until the next key.
        if (q.phase == Touch::Phase::Began)
            if (Scene* scene = Director::runningScene()) scene->focus().hide();
        dispatchTouch(q.phase, q.id, q.location);
    }
}

void EventDispatcher::dispatchTouch(Touch::Phase phase, int id, Vec2 location) {
    State& s = st();
    if (AlertOverlay::takesTouch(phase, id)) {
        // A touch the scene held when the alert came up hears that it is over.
        if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) cancelClaims(id);
        return;
    }
    if (!inputAllowed()) {
        // Whoever holds a touch that cannot finish normally hears that it was cancelled.
        if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) cancelClaims(id);
        return;
    }
    if (phase == Touch::Phase::Began) {
        cancelClaims(id);  // a began without an end before it: the old touch is over
        TouchState ts;
        ts.touch.id = id;
        ts.touch.location = ts.touch.previousLocation = ts.touch.startLocation = location;
        for (auto& l : topFirst(s.touchListeners)) {
            if (!l->node() || !l->node()->isRunning() || !l->onBegan) continue;
            if (l->onBegan(ts.touch)) {
                ts.claimedBy.push_back(l);
                if (l->swallowsTouches()) break;
            }
        }
        if (!ts.claimedBy.empty()) s.touches[id] = ts;
        return;
    }
    auto it = s.touches.find(id);
    if (it == s.touches.end()) return;
    it->second.touch.previousLocation = it->second.touch.location;
    it->second.touch.location = location;
    TouchState ts = it->second;
    if (phase != Touch::Phase::Moved) s.touches.erase(it);
    for (auto& l : ts.claimedBy) {
        if (!l->node()) continue;  // its node went away meanwhile
        switch (phase) {
            case Touch::Phase::Moved:
                if (l->onMoved) l->onMoved(ts.touch);
                break;
            case Touch::Phase::Ended:
                if (l->onEnded) l->onEnded(ts.touch);
                break;
            case Touch::Phase::Cancelled:
                if (l->onCancelled) l->onCancelled(ts.touch);
                break;
            case Touch::Phase::Began:
                break;
        }
    }
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    if (AlertOverlay::takesKey(keyCode, pressed)) return;
    if (!inputAllowed()) return;
    if (pressed)
        if (Scene* scene = Director::runningScene()) scene->focus().keyPressed(keyCode);
    for (auto& l : topFirst(st().keyListeners)) {
        if (!l->node() || !l->node()->isRunning()) continue;
        if (pressed && l->onPressed) l->onPressed(keyCode);
        if (!pressed && l->onReleased) l->onReleased(keyCode);
    }
}

// A point is shielded when a swallowing listener whose shieldsBelow returns true covers it and its
// node is drawn later than the given one. A node outside the running scene counts as not shielded.
bool EventDispatcher::isShielded(const Node* node, Vec2 point) {
    std::vector<const TouchListener*> up;
    for (const auto& l : st().touchListeners)
        if (l->node() && l->isEnabled() && l->swallowsTouches() && l->node()->isRunning() &&
            l->shieldsBelow && l->shieldsBelow() && l->node()->worldBoundingBox().contains(point))
            up.push_back(l.get());
    if (up.empty()) return false;  // the common case: no shield is up, no order to work out
    Scene* scene = Director::runningScene();
    if (!scene) return false;
    std::unordered_map<const Node*, int> order;
    int next = 0;
    numberNodes(scene, order, next);
    const auto at = order.find(node);
    if (at == order.end()) return false;
    for (const TouchListener* l : up) {
        bool ownLine = false;  // a shield on the node itself or on one of its parents covers nothing of it
        for (const Node* p = node; p && !ownLine; p = p->parent()) ownLine = p == l->node();
        const auto it = order.find(l->node());
        if (!ownLine && it != order.end() && it->second > at->second) return true;
    }
    return false;
}

// Switching input off does not cancel held touches at once; their claimants hear onCancelled when
// the end of the touch arrives.
void EventDispatcher::setEnabled(bool on) {
    st().enabled = on;
}
bool EventDispatcher::isEnabled() {
    return st().enabled;
}

void EventDispatcher::reset() {
    State& s = st();
    // Listeners may be referenced elsewhere, so they are detached before the lists let go of them.
    // Claimed touches are dropped without an onCancelled call.
    for (auto& l : s.touchListeners) l->node_ = nullptr;
    for (auto& l : s.keyListeners) l->node_ = nullptr;
    s.touchListeners.clear();
    s.keyListeners.clear();
    s.queue.clear();
    s.touches.clear();
    s.enabled = true;
}

}  // namespace eng

#include "engine/core/ActionManager.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/core/actions/Action.h"

namespace eng {
namespace {

struct Entry {
    Ref<Action> action;
    Ref<Node> target;  // a running action keeps its target alive
    long startFrame = 0;
    bool started = false;
    bool removed = false;
};

struct State {
    std::vector<Entry> entries;
    bool stepping = false;
};

State& st() {
    static State s;
    return s;
}

void compact() {
    // Dropping an entry may release the last reference to a node, whose destructor comes back
    // here: the list must be consistent before anything is released.
    auto& v = st().entries;
    std::vector<Entry> dead;
    for (Entry& e : v)
        if (e.removed) dead.push_back(std::move(e));
    if (dead.empty()) return;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return e.removed; }), v.end());
}

void finish(Entry& e) {
    e.removed = true;
    if (e.started) e.action->stop();
}

}  // namespace

void ActionManager::add(Action* action, Node* target) {
    if (!action || !target) return;
    for (const Entry& e : st().entries)
        if (!e.removed && e.action.get() == action) {
            // One action object runs on one node at a time; run a clone() on another.
            assert(false && "action already running");
            Log::line("ActionManager: an action that is already running was started again; ignored");
            return;
        }
    Entry e;
    e.action = action;
    e.target = target;
    e.startFrame = Scheduler::frame();
    st().entries.push_back(std::move(e));
}

void ActionManager::remove(Action* action) {
    for (Entry& e : st().entries)
        if (!e.removed && e.action.get() == action) {
            // Keep the objects alive until the entry goes: the caller may be inside the action.
            Ref<Action> keepA = e.action;
            Ref<Node> keepN = e.target;
            finish(e);
            if (!st().stepping) compact();
            return;
        }
}

void ActionManager::removeAllOf(Node* target) {
    if (st().entries.empty()) return;
    // Holding the references while marking: stopping may release the last reference.
    std::vector<Ref<RefCounted>> keep;
    bool any = false;
    for (Entry& e : st().entries)
        if (!e.removed && e.target.get() == target) {
            keep.emplace_back(e.action.get());
            finish(e);
            any = true;
        }
    if (any && !st().stepping) compact();
}

void ActionManager::removeByTag(Node* target, int tag) {
    for (Entry& e : st().entries)
        if (!e.removed && e.target.get() == target && e.action->tag() == tag) {
            remove(e.action.get());
            return;
        }
}

Action* ActionManager::findByTag(const Node* target, int tag) {
    for (Entry& e : st().entries)
        if (!e.removed && e.target.get() == target && e.action->tag() == tag) return e.action.get();
    return nullptr;
}

int ActionManager::countOf(const Node* target) {
    int n = 0;
    for (const Entry& e : st().entries) n += (!e.removed && e.target.get() == target) ? 1 : 0;
    return n;
}

int ActionManager::count() {
    int n = 0;
    for (const Entry& e : st().entries) n += e.removed ? 0 : 1;
    return n;
}

void ActionManager::step(float dt) {
    State& s = st();
    const long frame = Scheduler::frame();
    s.stepping = true;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].removed || s.entries[i].startFrame >= frame) continue;
        if (!s.entries[i].target->isRunning()) continue;
        Ref<Action> action = s.entries[i].action;
        Ref<Node> target = s.entries[i].target;
        if (!s.entries[i].started) {
            s.entries[i].started = true;
            action->start(target.get());
        }
        const bool done = action->step(dt);
        // The step may have run callbacks that added entries (reallocating) or removed this one.
        Entry& e = s.entries[i];
        if (done && !e.removed) finish(e);
    }
    s.stepping = false;
    compact();
}

void ActionManager::reset() {
    State& s = st();
    std::vector<Entry> old;
    old.swap(s.entries);
    s.stepping = false;
    old.clear();
}

}  // namespace eng

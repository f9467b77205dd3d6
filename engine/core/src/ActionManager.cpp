#include "engine/core/ActionManager.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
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
    // Where each target's entries are (indices into `entries`, possibly of removed ones), so
    // that stopping one node's actions does not scan every running action: tearing down a scene
    // stops the actions of each of its nodes in turn.
    std::unordered_map<const Node*, std::vector<size_t>> byTarget;
    size_t removedCount = 0;
    bool stepping = false;
    // Inside a removal that holds indices: stopping an action may remove others meanwhile, and
    // must not compact the list under it.
    int removing = 0;
};

State& st() {
    static State s;
    return s;
}

void reindex() {
    State& s = st();
    s.byTarget.clear();
    for (size_t i = 0; i < s.entries.size(); ++i) s.byTarget[s.entries[i].target.get()].push_back(i);
}

void compact() {
    // Dropping an entry may release the last reference to a node, whose destructor comes back
    // here: the list must be consistent before anything is released.
    State& s = st();
    if (s.removedCount == 0) return;
    std::vector<Entry> dead;
    for (Entry& e : s.entries)
        if (e.removed) dead.push_back(std::move(e));
    s.entries.erase(
        std::remove_if(s.entries.begin(), s.entries.end(), [](const Entry& e) { return e.removed; }),
        s.entries.end());
    s.removedCount = 0;
    reindex();
}

void finish(Entry& e) {
    e.removed = true;
    ++st().removedCount;
    if (e.started) e.action->stop();
}

// Removed entries stay in the list until a compaction; outside a step one runs once they are
// half of it, so a long run of removals costs time in proportion to what is removed.
void compactIfWorthIt() {
    State& s = st();
    if (!s.stepping && s.removing == 0 && s.removedCount * 2 > s.entries.size()) compact();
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
    st().byTarget[target].push_back(st().entries.size());
    st().entries.push_back(std::move(e));
}

void ActionManager::remove(Action* action) {
    State& s = st();
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].removed || s.entries[i].action.get() != action) continue;
        // Keep the objects alive until the entry goes: the caller may be inside the action.
        Ref<Action> keepA = s.entries[i].action;
        Ref<Node> keepN = s.entries[i].target;
        ++s.removing;
        finish(s.entries[i]);
        if (!s.stepping) {
            s.entries[i].action = nullptr;
            s.entries[i].target = nullptr;
        }
        --s.removing;
        compactIfWorthIt();
        return;
    }
}

void ActionManager::removeAllOf(Node* target) {
    State& s = st();
    auto it = s.byTarget.find(target);
    if (it == s.byTarget.end()) return;
    // Holding the references while marking: stopping may release the last reference.
    std::vector<Ref<RefCounted>> keep;
    const std::vector<size_t> at = it->second;
    ++s.removing;
    for (size_t i : at) {
        Entry& e = s.entries[i];
        if (e.removed) continue;
        keep.emplace_back(e.action.get());
        keep.emplace_back(e.target.get());
        finish(s.entries[i]);
    }
    if (!s.stepping) {
        // Outside a step nothing else looks at these entries: let go of the action and node at
        // once, as if the entry were gone, and leave the empty slot for a later compaction.
        for (size_t i : at) {
            Entry& e = s.entries[i];
            if (!e.removed) continue;
            e.action = nullptr;
            e.target = nullptr;
        }
        s.byTarget.erase(target);
    }
    --s.removing;
    compactIfWorthIt();
}

void ActionManager::removeByTag(Node* target, int tag) {
    for (Entry& e : st().entries)
        if (!e.removed && e.target.get() == target && e.action->tag() == tag) {
            remove(e.action.get());
            return;
        }
}

Action* ActionManager::findByTag(const Node* target, int tag) {
    auto it = st().byTarget.find(target);
    if (it == st().byTarget.end()) return nullptr;
    for (size_t i : it->second) {
        Entry& e = st().entries[i];
        if (!e.removed && e.action->tag() == tag) return e.action.get();
    }
    return nullptr;
}

int ActionManager::countOf(const Node* target) {
    auto it = st().byTarget.find(target);
    if (it == st().byTarget.end()) return 0;
    int n = 0;
    for (size_t i : it->second) n += st().entries[i].removed ? 0 : 1;
    return n;
}

int ActionManager::count() {
    return static_cast<int>(st().entries.size() - st().removedCount);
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
    s.byTarget.clear();
    s.removedCount = 0;
    s.stepping = false;
    old.clear();
}

}  // namespace eng

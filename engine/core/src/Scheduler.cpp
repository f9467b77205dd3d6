#include "engine/core/Scheduler.h"

#include <algorithm>
#include <vector>

#include "engine/core/ActionManager.h"
#include "engine/core/Node.h"

namespace eng {
namespace {

// Frame steps of 1/60 s do not add up exactly in binary; a timer due within this much counts
// as due, so a 1 s timer fires on the 60th frame and not the 61st.
constexpr double kSlack = 1e-6;
// A long stall (debugger, suspended laptop) must not turn into a burst of hundreds of calls.
constexpr int kMaxCatchUp = 10;

struct Timer {
    Node* target = nullptr;
    std::string key;
    Scheduler::Fn fn;
    double interval = 0;
    int repeat = -1;  // firings left after the next one; -1 forever
    double delay = 0;
    bool delayPending = false;
    double elapsed = 0;
    long startFrame = 0;
    bool removed = false;
};

struct State {
    std::vector<Timer> timers;
    long frame = 0;
    bool ticking = false;
};

State& st() {
    static State s;
    return s;
}

Timer* findTimer(const Node* target, const std::string& key) {
    for (Timer& t : st().timers)
        if (!t.removed && t.target == target && t.key == key) return &t;
    return nullptr;
}

void compact() {
    // A callback's captures may hold the last reference to a node whose destructor comes back
    // here: the list must be consistent before they are destroyed.
    auto& v = st().timers;
    std::vector<Timer> dead;
    for (Timer& t : v)
        if (t.removed) dead.push_back(std::move(t));
    if (dead.empty()) return;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Timer& t) { return t.removed; }), v.end());
}

}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, Fn fn, float interval, int repeat,
                         float delay) {
    if (!target || !fn) return;
    if (Timer* t = findTimer(target, key)) {
        // Rescheduling a key changes its timing and keeps its place in the order.
        t->fn = std::move(fn);
        t->interval = std::max(0.0f, interval);
        t->repeat = repeat;
        t->delay = std::max(0.0f, delay);
        t->delayPending = delay > 0;
        return;
    }
    Timer t;
    t.target = target;
    t.key = key;
    t.fn = std::move(fn);
    t.interval = std::max(0.0f, interval);
    t.repeat = repeat;
    t.delay = std::max(0.0f, delay);
    t.delayPending = delay > 0;
    t.startFrame = st().frame;
    st().timers.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = findTimer(target, key)) {
        t->removed = true;
        if (!st().ticking) compact();
    }
}

void Scheduler::unscheduleAll(Node* target) {
    bool any = false;
    for (Timer& t : st().timers)
        if (t.target == target && !t.removed) t.removed = any = true;
    if (any && !st().ticking) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) {
    return findTimer(target, key) != nullptr;
}

int Scheduler::count() {
    int n = 0;
    for (const Timer& t : st().timers) n += t.removed ? 0 : 1;
    return n;
}

long Scheduler::frame() {
    return st().frame;
}

void Scheduler::tick(float dt) {
    State& s = st();
    ++s.frame;
    s.ticking = true;
    // Index loop: callbacks may schedule (appending) or unschedule (marking) timers.
    for (size_t i = 0; i < s.timers.size(); ++i) {
        if (s.timers[i].removed || s.timers[i].startFrame >= s.frame) continue;
        Node* target = s.timers[i].target;
        if (!target->isRunning()) continue;
        // The node must outlive its own callback even if the callback removes it.
        Ref<Node> keep(target);
        s.timers[i].elapsed += dt;
        for (int n = 0; n < kMaxCatchUp; ++n) {
            Timer& t = s.timers[i];
            if (t.removed) break;
            const double due = t.delayPending ? t.delay : t.interval;
            if (t.interval == 0 && !t.delayPending) {
                // Every frame: one call with the frame's delta.
                Scheduler::Fn fn = t.fn;
                t.elapsed = 0;
                if (t.repeat == 0)
                    t.removed = true;
                else if (t.repeat > 0)
                    --t.repeat;
                fn(dt);
                break;
            }
            if (t.elapsed + kSlack < due) break;
            t.elapsed -= due;
            if (t.elapsed < 0) t.elapsed = 0;
            t.delayPending = false;
            if (t.repeat == 0)
                t.removed = true;
            else if (t.repeat > 0)
                --t.repeat;
            Scheduler::Fn fn = t.fn;  // the vector may grow during the call
            fn(float(due));
            if (n == kMaxCatchUp - 1) s.timers[i].elapsed = 0;
        }
    }
    s.ticking = false;
    compact();
    ActionManager::step(dt);
}

void Scheduler::reset() {
    st().timers.clear();
    st().frame = 0;
    st().ticking = false;
}

}  // namespace eng

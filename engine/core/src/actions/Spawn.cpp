/*
 * Runs its children side by side on the same target and ends when the last has ended. Each child
 * gets the full dt, and finished_ records which need no more steps.
 */
#include "engine/core/actions/Spawn.h"

#include <algorithm>

namespace eng {

Spawn::Spawn(const std::vector<Action*>& actions) {
    for (Action* a : actions)
        if (a) actions_.emplace_back(a);
}
Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}
Spawn* Spawn::create(const std::vector<Action*>& actions) {
    auto* s = new Spawn(actions);
    s->autorelease();
    return s;
}

double Spawn::totalDuration() const {
    double d = 0;
    for (const auto& a : actions_) d = std::max(d, a->totalDuration());
    return d;
}

void Spawn::start(Node* target) {
    Action::start(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->start(target);
}

void Spawn::stop() {
    // Before the first start finished_ is empty, so the size check means no child is stopped.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    Action::stop();
}

bool Spawn::step(float dt) {
    if (done_) return true;
    bool all = true;
    // Starts at dt, so a spawn without children passes the whole step on.
    double least = dt;
    for (size_t i = 0; i < actions_.size(); ++i) {
        // A finished child still holds the overshoot of its earlier step, which must not enter
        // least.
        if (finished_[i]) continue;
        // Keeps the child alive should its step cause this spawn to be released.
        Ref<Action> a = actions_[i];
        if (a->step(dt)) {
            finished_[i] = true;
            // The one that finishes last has the smallest overshoot: that is the spawn's.
            least = std::min(least, a->overshoot());
        } else {
            all = false;
        }
        if (done_) return true;
    }
    if (!all) return false;
    done_ = true;
    // If children of 0.1 s and 0.2 s both end in a step of 0.3, the overshoots are 0.2 and 0.1,
    // and 0.1 is passed on.
    overshoot_ = least;
    return true;
}

Action* Spawn::clone() const {
    std::vector<Action*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(copies);
}

}  // namespace eng

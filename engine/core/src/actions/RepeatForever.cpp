/*
 * Restarts one inner action each time it ends, feeding its leftover time into the next run, until
 * stopped from outside.
 */
#include "engine/core/actions/RepeatForever.h"

#include <limits>

namespace eng {
namespace {
// Caps the runs in one step; time still left after that many is dropped.
constexpr int kMaxRunsPerStep = 1000;
}  // namespace

RepeatForever::RepeatForever(Action* inner) : inner_(inner) {}
RepeatForever* RepeatForever::create(Action* inner) {
    auto* r = new RepeatForever(inner);
    r->autorelease();
    return r;
}

double RepeatForever::totalDuration() const {
    return std::numeric_limits<double>::infinity();
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    if (inner_) inner_->start(target);
}

void RepeatForever::stop() {
    if (inner_ && !inner_->isDone()) inner_->stop();
    Action::stop();
}

bool RepeatForever::step(float dt) {
    // Without an inner action this stays unfinished until stopped.
    if (done_ || !inner_) return done_;
    double left = dt;
    for (int runs = 0; runs < kMaxRunsPerStep; ++runs) {
        if (!inner_->step(static_cast<float>(left))) return false;
        // Stopped from inside the inner step: starting it again would revive it.
        if (done_) return true;
        left = inner_->overshoot();
        inner_->start(target_);
        // With a 0.1 s inner action, dt 0.25 finishes two runs and gives the third 0.05.
        if (inner_->totalDuration() <= 0 || left <= 0) return false;
    }
    return false;
}

Action* RepeatForever::clone() const {
    return create(inner_ ? inner_->clone() : nullptr);
}

}  // namespace eng

#include "engine/core/actions/Repeat.h"

namespace eng {
namespace {
// Bounds the runs one step may finish, so a very short inner action cannot stall a frame.
constexpr int kMaxRunsPerStep = 1000;
}  // namespace

Repeat::Repeat(Action* inner, int times) : inner_(inner), times_(times < 1 ? 1 : times) {}
Repeat* Repeat::create(Action* inner, int times) {
    auto* r = new Repeat(inner, times);
    r->autorelease();
    return r;
}

double Repeat::totalDuration() const {
    return inner_ ? inner_->totalDuration() * times_ : 0;
}

void Repeat::start(Node* target) {
    Action::start(target);
    completed_ = 0;
    if (inner_) inner_->start(target);
}

void Repeat::stop() {
    if (inner_ && !inner_->isDone()) inner_->stop();
    Action::stop();
}

bool Repeat::step(float dt) {
    if (done_) return true;
    if (!inner_) {
        done_ = true;
        return true;
    }
    double left = dt;
    for (int runs = 0; runs < kMaxRunsPerStep; ++runs) {
        if (!inner_->step(static_cast<float>(left))) return false;
        if (done_) return true;
        left = inner_->overshoot();
        if (++completed_ >= times_) {
            done_ = true;
            overshoot_ = left;
            return true;
        }
        inner_->start(target_);
        // An instant inner action runs once per step; a timed one takes the overshoot on.
        if (inner_->totalDuration() <= 0 || left <= 0) return false;
    }
    return false;
}

Action* Repeat::clone() const {
    return create(inner_ ? inner_->clone() : nullptr, times_);
}

}  // namespace eng

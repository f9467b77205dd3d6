#include "engine/core/actions/TimedAction.h"

#include <algorithm>

namespace eng {
namespace {
// Frame deltas of 1/60 s do not sum exactly; within this much of its duration an action ends.
constexpr double kSlack = 1e-6;
}  // namespace

void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

bool TimedAction::step(float dt) {
    if (done_) return true;
    elapsed_ += dt;
    if (duration_ <= 0 || elapsed_ + kSlack >= duration_) {
        done_ = true;
        overshoot_ = std::max(0.0, elapsed_ - duration_);
        update(1.0f);
        return true;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return false;
}

}  // namespace eng

#include "engine/core/actions/JumpTo.h"

#include <cmath>

#include "engine/core/Node.h"

namespace eng {

JumpTo::JumpTo(float duration, Vec2 to, float height, int jumps)
    : TimedAction(duration), to_(to), height_(height), jumps_(jumps < 1 ? 1 : jumps) {}
JumpTo* JumpTo::create(float duration, Vec2 to, float height, int jumps) {
    auto* a = new JumpTo(duration, to, height, jumps);
    a->autorelease();
    return a;
}
void JumpTo::start(Node* target) {
    TimedAction::start(target);
    startPos_ = target->position();
    delta_ = to_ - startPos_;
    last_ = {};
}
// Placed from the start point rather than by steps, so it lands exactly on the target point.
void JumpTo::update(float p) {
    if (p >= 1.0f) {
        target_->setPosition(to_);
        return;
    }
    const float hop = std::fmod(p * float(jumps_), 1.0f);
    target_->setPosition(startPos_ + Vec2(delta_.x * p, delta_.y * p + height_ * 4.0f * hop * (1.0f - hop)));
}
Action* JumpTo::clone() const {
    return create(duration_, to_, height_, jumps_);
}

}  // namespace eng

/*
 * Shifts a node by an offset while it hops, applying only the change since the last update so that
 * other moves on the node add up.
 */
#include "engine/core/actions/JumpBy.h"

#include <cmath>

#include "engine/core/Node.h"

namespace eng {

JumpBy::JumpBy(float duration, Vec2 delta, float height, int jumps)
    : TimedAction(duration), delta_(delta), height_(height), jumps_(jumps < 1 ? 1 : jumps) {}
JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    auto* a = new JumpBy(duration, delta, height, jumps);
    a->autorelease();
    return a;
}
void JumpBy::start(Node* target) {
    TimedAction::start(target);
    last_ = {};
    startPos_ = target->position();
}
void JumpBy::update(float p) {
    // Each hop is a parabola that peaks at `height` halfway through the hop.
    float hop = std::fmod(p * float(jumps_), 1.0f);
    if (p >= 1.0f) hop = 0;
    // With height_ 40 and 2 jumps, p 0.25 gives hop 0.5 and a lift of 40 * 4 * 0.5 * 0.5 = 40.
    const Vec2 now(delta_.x * p, delta_.y * p + height_ * 4.0f * hop * (1.0f - hop));
    target_->setPosition(target_->position() + (now - last_));
    last_ = now;
}
Action* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}

}  // namespace eng

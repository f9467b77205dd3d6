#include "engine/core/actions/MoveBy.h"

#include "engine/core/Node.h"

namespace eng {

MoveBy::MoveBy(float duration, Vec2 delta) : TimedAction(duration), delta_(delta) {}
MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* a = new MoveBy(duration, delta);
    a->autorelease();
    return a;
}
void MoveBy::start(Node* target) {
    TimedAction::start(target);
    last_ = {};
}
// Applied as a change since the last step, so that moves running at once on one node add up.
void MoveBy::update(float p) {
    const Vec2 now = delta_ * p;
    target_->setPosition(target_->position() + (now - last_));
    last_ = now;
}
Action* MoveBy::clone() const {
    return create(duration_, delta_);
}

}  // namespace eng

#include "engine/core/actions/RotateTo.h"

#include "engine/core/Node.h"

namespace eng {

RotateTo::RotateTo(float duration, float angleX, float angleY)
    : TimedAction(duration), toX_(angleX), toY_(angleY) {}
RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    auto* a = new RotateTo(duration, angleX, angleY);
    a->autorelease();
    return a;
}
void RotateTo::start(Node* target) {
    TimedAction::start(target);
    fromX_ = target->rotationSkewX();
    fromY_ = target->rotationSkewY();
    dX_ = toX_ - fromX_;
    dY_ = toY_ - fromY_;
}
// Straight from the current angles to the given ones (no shortcut through 360), so the end
// value is exactly the one asked for.
void RotateTo::update(float p) {
    target_->setRotationSkewX(fromX_ + dX_ * p);
    target_->setRotationSkewY(fromY_ + dY_ * p);
}
Action* RotateTo::clone() const {
    return create(duration_, toX_, toY_);
}

}  // namespace eng

/*
 * Turns a node by given amounts on both skew axes, measured from its angles at start.
 */
#include "engine/core/actions/RotateBy.h"

#include "engine/core/Node.h"

namespace eng {

RotateBy::RotateBy(float duration, float angleX, float angleY)
    : TimedAction(duration), dX_(angleX), dY_(angleY) {}
RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
    auto* a = new RotateBy(duration, angleX, angleY);
    a->autorelease();
    return a;
}
void RotateBy::start(Node* target) {
    TimedAction::start(target);
    fromX_ = target->rotationSkewX();
    fromY_ = target->rotationSkewY();
}
void RotateBy::update(float p) {
    // Set from the stored start angle, not added to the current one: from 30 by 90, p 0.5 gives
    // 75.
    target_->setRotationSkewX(fromX_ + dX_ * p);
    target_->setRotationSkewY(fromY_ + dY_ * p);
}
Action* RotateBy::clone() const {
    return create(duration_, dX_, dY_);
}

}  // namespace eng

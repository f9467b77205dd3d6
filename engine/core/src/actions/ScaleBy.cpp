/*
 * Multiplies a node's scale by given factors, relative to its scale at start, so repeated runs
 * compound.
 */
#include "engine/core/actions/ScaleBy.h"

#include "engine/core/Node.h"

namespace eng {

ScaleBy::ScaleBy(float duration, float sx, float sy) : TimedAction(duration), sx_(sx), sy_(sy) {}
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy(duration, sx, sy);
    a->autorelease();
    return a;
}
void ScaleBy::start(Node* target) {
    TimedAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleBy::update(float p) {
    // The factor becomes an end value: scale 2 with factor 1.5 ends at 3 and passes 2.5 at p 0.5.
    const float toX = fromX_ * sx_, toY = fromY_ * sy_;
    target_->setScale(fromX_ + (toX - fromX_) * p, fromY_ + (toY - fromY_) * p);
}
Action* ScaleBy::clone() const {
    return create(duration_, sx_, sy_);
}

}  // namespace eng

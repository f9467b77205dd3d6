/*
 * Brings a node's scale to given values on both axes from its scale at start.
 */
#include "engine/core/actions/ScaleTo.h"

#include "engine/core/Node.h"

namespace eng {

ScaleTo::ScaleTo(float duration, float sx, float sy) : TimedAction(duration), sx_(sx), sy_(sy) {}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo(duration, sx, sy);
    a->autorelease();
    return a;
}
void ScaleTo::start(Node* target) {
    TimedAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleTo::update(float p) {
    // Each axis has its own range: 1 to 3 on x and 1 to 0.5 on y give 2 and 0.75 at p 0.5.
    target_->setScale(fromX_ + (sx_ - fromX_) * p, fromY_ + (sy_ - fromY_) * p);
}
Action* ScaleTo::clone() const {
    return create(duration_, sx_, sy_);
}

}  // namespace eng

/*
 * Raises a node's opacity to 255, starting from the value it has when start runs.
 */
#include "engine/core/actions/FadeIn.h"

#include <cmath>

#include "engine/core/Node.h"

namespace eng {

FadeIn::FadeIn(float duration) : TimedAction(duration) {}
FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn(duration);
    a->autorelease();
    return a;
}
void FadeIn::start(Node* target) {
    TimedAction::start(target);
    from_ = target->opacity();
}
void FadeIn::update(float p) {
    const float to = float(255);
    // Rounded, not truncated: from 100 at p 0.5 it gives 100 + 155 * 0.5 = 177.5, set as 178.
    target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (to - from_) * p)));
}
Action* FadeIn::clone() const {
    return create(duration_);
}

}  // namespace eng

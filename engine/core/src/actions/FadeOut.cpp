/*
 * Lowers a node's opacity to 0, starting from the value it has when start runs.
 */
#include "engine/core/actions/FadeOut.h"

#include <cmath>

#include "engine/core/Node.h"

namespace eng {

FadeOut::FadeOut(float duration) : TimedAction(duration) {}
FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut(duration);
    a->autorelease();
    return a;
}
void FadeOut::start(Node* target) {
    TimedAction::start(target);
    from_ = target->opacity();
}
void FadeOut::update(float p) {
    const float to = float(0);
    // The difference is negative here, so opacity falls: from 200 at p 0.25 it gives 200 - 50 =
    // 150.
    target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (to - from_) * p)));
}
Action* FadeOut::clone() const {
    return create(duration_);
}

}  // namespace eng

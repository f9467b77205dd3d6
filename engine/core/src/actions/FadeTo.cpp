/*
 * Moves a node's opacity to a given value, up or down, from the one it has when start runs.
 */
#include "engine/core/actions/FadeTo.h"

#include <cmath>

#include "engine/core/Node.h"

namespace eng {

FadeTo::FadeTo(float duration, uint8_t opacity) : TimedAction(duration), to_(opacity) {}
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo(duration, opacity);
    a->autorelease();
    return a;
}
void FadeTo::start(Node* target) {
    TimedAction::start(target);
    from_ = target->opacity();
}
void FadeTo::update(float p) {
    const float to = float(to_);
    // Computed in float so the difference may be negative: 200 to 100 at p 0.5 gives 150.
    target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (to - from_) * p)));
}
Action* FadeTo::clone() const {
    return create(duration_, to_);
}

}  // namespace eng

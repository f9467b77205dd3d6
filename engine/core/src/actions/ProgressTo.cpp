/*
 * Runs a progress bar from its present percentage to a given one.
 */
#include "engine/core/actions/ProgressTo.h"

#include "engine/core/ProgressBar.h"

namespace eng {

ProgressTo::ProgressTo(float duration, float percent) : TimedAction(duration), to_(percent) {}
ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo(duration, percent);
    a->autorelease();
    return a;
}
void ProgressTo::start(Node* target) {
    TimedAction::start(target);
    auto* bar = dynamic_cast<ProgressBar*>(target);
    // Read at each start, so a repeated run begins where the bar then stands. The 0 for other
    // nodes is never shown, as update skips them.
    from_ = bar ? bar->percentage() : 0;
}
void ProgressTo::update(float p) {
    if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * p);
}
Action* ProgressTo::clone() const {
    return create(duration_, to_);
}

}  // namespace eng

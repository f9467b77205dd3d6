/*
 * Runs a progress bar between two given percentages, whatever the bar shows beforehand.
 */
#include "engine/core/actions/ProgressFromTo.h"

#include "engine/core/ProgressBar.h"

namespace eng {

ProgressFromTo::ProgressFromTo(float duration, float from, float to)
    : TimedAction(duration), from_(from), to_(to) {}
ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* a = new ProgressFromTo(duration, from, to);
    a->autorelease();
    return a;
}
void ProgressFromTo::start(Node* target) {
    TimedAction::start(target);
}
void ProgressFromTo::update(float p) {
    // A target that is not a ProgressBar is left alone, but the action still takes its full
    // duration. From 20 to 80, p 0.5 sets 50.
    if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * p);
}
Action* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

}  // namespace eng

/*
 * Lets its duration pass without touching the target: update is empty, and start only forwards to
 * TimedAction.
 */
#include "engine/core/actions/Delay.h"

namespace eng {

Delay::Delay(float duration) : TimedAction(duration) {}
Delay* Delay::create(float duration) {
    auto* a = new Delay(duration);
    a->autorelease();
    return a;
}
void Delay::start(Node* target) {
    TimedAction::start(target);
}
void Delay::update(float) {}
Action* Delay::clone() const {
    return create(duration_);
}

}  // namespace eng

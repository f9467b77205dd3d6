/*
 * Runs another timed action along a curve: it takes over the inner duration and bends the progress
 * before passing it on. A null inner action gives a duration of zero and no effect.
 */
#include "engine/core/actions/Ease.h"

namespace eng {

Ease::Ease(TimedAction* inner, Easing curve)
    : TimedAction(inner ? inner->duration() : 0), inner_(inner), curve_(curve) {}
Ease* Ease::create(TimedAction* inner, Easing curve) {
    auto* e = new Ease(inner, curve);
    e->autorelease();
    return e;
}
void Ease::start(Node* target) {
    TimedAction::start(target);
    if (inner_) inner_->start(target);
}
void Ease::stop() {
    if (inner_) inner_->stop();
    TimedAction::stop();
}
void Ease::update(float p) {
    if (inner_) inner_->update(ease(curve_, p));
}
Action* Ease::clone() const {
    // The cast relies on a timed action cloning to a timed action.
    return create(inner_ ? static_cast<TimedAction*>(inner_->clone()) : nullptr, curve_);
}

}  // namespace eng

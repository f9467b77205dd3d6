/*
 * Moves a node in a straight line to a fixed point from where it stands at start.
 */
#include "engine/core/actions/MoveTo.h"

#include "engine/core/Node.h"

namespace eng {

MoveTo::MoveTo(float duration, Vec2 to) : TimedAction(duration), to_(to) {}
MoveTo* MoveTo::create(float duration, Vec2 to) {
    auto* a = new MoveTo(duration, to);
    a->autorelease();
    return a;
}
void MoveTo::start(Node* target) {
    TimedAction::start(target);
    from_ = target->position();
}
void MoveTo::update(float p) {
    // Sets an absolute position, so changes made by others between updates are overwritten.
    target_->setPosition(from_ + (to_ - from_) * p);
}
Action* MoveTo::clone() const {
    return create(duration_, to_);
}

}  // namespace eng

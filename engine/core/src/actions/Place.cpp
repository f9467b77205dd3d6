/*
 * Puts the target at a given position in one step, so a sequence can set a starting point without
 * using time.
 */
#include "engine/core/actions/Place.h"

#include "engine/core/Node.h"

namespace eng {

Place::Place(Vec2 position) : position_(position) {}
Place* Place::create(Vec2 position) {
    auto* a = new Place(position);
    a->autorelease();
    return a;
}
void Place::perform() {
    target_->setPosition(position_);
}
Action* Place::clone() const {
    return create(position_);
}

}  // namespace eng

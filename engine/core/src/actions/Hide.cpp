/*
 * Makes the target invisible in one step, through the perform call that InstantAction::step makes.
 */
#include "engine/core/actions/Hide.h"

#include "engine/core/Node.h"

namespace eng {

Hide::Hide() = default;
Hide* Hide::create() {
    auto* a = new Hide();
    a->autorelease();
    return a;
}
void Hide::perform() {
    target_->setVisible(false);
}
Action* Hide::clone() const {
    return create();
}

}  // namespace eng

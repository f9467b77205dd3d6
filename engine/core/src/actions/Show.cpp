/*
 * Makes the target visible in one step, through the perform call that InstantAction::step makes.
 */
#include "engine/core/actions/Show.h"

#include "engine/core/Node.h"

namespace eng {

Show::Show() = default;
Show* Show::create() {
    auto* a = new Show();
    a->autorelease();
    return a;
}
void Show::perform() {
    target_->setVisible(true);
}
Action* Show::clone() const {
    return create();
}

}  // namespace eng

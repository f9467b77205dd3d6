/*
 * Performs on the first step and hands all of dt on as overshoot.
 */
#include "engine/core/actions/InstantAction.h"

namespace eng {

bool InstantAction::step(float dt) {
    if (done_) return true;
    done_ = true;
    overshoot_ = dt;
    perform();
    return true;
}

}  // namespace eng

/*
 * Holds an action's running state; starting again clears the previous run.
 */
#include "engine/core/actions/Action.h"

namespace eng {

void Action::start(Node* target) {
    target_ = target;
    done_ = false;
    overshoot_ = 0;
}

void Action::stop() {
    done_ = true;
}

}  // namespace eng

/*
 * Wraps a function as an action and passes it the target; an empty function is skipped, and clones
 * copy the function.
 */
#include "engine/core/actions/Call.h"

#include "engine/core/Node.h"

namespace eng {

Call::Call(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
Call* Call::create(std::function<void(Node*)> fn) {
    auto* a = new Call(std::move(fn));
    a->autorelease();
    return a;
}
void Call::perform() {
    if (fn_) fn_(target_);
}
Action* Call::clone() const {
    return create(fn_);
}

}  // namespace eng

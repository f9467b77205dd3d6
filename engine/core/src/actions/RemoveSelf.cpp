/*
 * Takes the target out of its parent in one step; containers therefore check done_ after stepping
 * a child.
 */
#include "engine/core/actions/RemoveSelf.h"

#include "engine/core/Node.h"

namespace eng {

RemoveSelf::RemoveSelf() = default;
RemoveSelf* RemoveSelf::create() {
    auto* a = new RemoveSelf();
    a->autorelease();
    return a;
}
void RemoveSelf::perform() {
    target_->removeFromParent(true);
}
Action* RemoveSelf::clone() const {
    return create();
}

}  // namespace eng

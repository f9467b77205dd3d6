/*
 * Runs its children one after another on the same target. One step may finish several of them,
 * since each child's unused time goes to the next.
 */
#include "engine/core/actions/Sequence.h"

namespace eng {

Sequence::Sequence(const std::vector<Action*>& actions) {
    for (Action* a : actions)
        if (a) actions_.emplace_back(a);
}
Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}
Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = new Sequence(actions);
    s->autorelease();
    return s;
}

double Sequence::totalDuration() const {
    double d = 0;
    for (const auto& a : actions_) d += a->totalDuration();
    return d;
}

void Sequence::start(Node* target) {
    Action::start(target);
    current_ = 0;
    if (!actions_.empty()) actions_[0]->start(target);
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones have ended and later ones have not been
    // started.
    if (current_ < actions_.size() && !actions_[current_]->isDone()) actions_[current_]->stop();
    Action::stop();
}

bool Sequence::step(float dt) {
    if (done_) return true;
    double left = dt;
    while (current_ < actions_.size()) {
        // Hold the child: a call in it may stop this sequence and drop its last owner.
        Ref<Action> a = actions_[current_];
        if (!a->step(static_cast<float>(left))) return false;
        // Keeps timing independent of frame length: a 0.2 s child given 0.3 leaves 0.1 for its
        // successor.
        left = a->overshoot();
        if (done_) return true;  // stopped from inside the step (stopAllActions, remove self)
        ++current_;
        // Started only now, so it reads the node state its predecessor left.
        if (current_ < actions_.size()) actions_[current_]->start(target_);
    }
    done_ = true;
    // An empty sequence ends on its first step with the whole dt left.
    overshoot_ = left;
    return true;
}

Action* Sequence::clone() const {
    std::vector<Action*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(copies);
}

}  // namespace eng

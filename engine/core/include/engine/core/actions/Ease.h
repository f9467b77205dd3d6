/*
 * Wraps another timed action and is itself one, so an eased action fits wherever a timed action
 * does, even inside another Ease.
 */
#pragma once
// Runs a timed action with its progress bent by an easing curve.
#include "engine/core/Easing.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class Ease : public TimedAction {
  public:
    // Takes a TimedAction because the curve bends a progress value, which a plain Action, stepped
    // by dt alone, does not have.
    static Ease* create(TimedAction* inner, Easing curve);
    static Ease* backIn(TimedAction* a) { return create(a, Easing::BackIn); }
    static Ease* backOut(TimedAction* a) { return create(a, Easing::BackOut); }
    static Ease* bounceOut(TimedAction* a) { return create(a, Easing::BounceOut); }
    static Ease* sineIn(TimedAction* a) { return create(a, Easing::SineIn); }
    static Ease* sineOut(TimedAction* a) { return create(a, Easing::SineOut); }
    void start(Node* target) override;
    void stop() override;
    void update(float p) override;
    Action* clone() const override;

  private:
    Ease(TimedAction* inner, Easing curve);
    Ref<TimedAction> inner_;
    Easing curve_;
};

}  // namespace eng

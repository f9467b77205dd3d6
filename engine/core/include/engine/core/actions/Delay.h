/*
 * Holds back the next action of a Sequence for its duration; the overshoot of its last step passes
 * on.
 */
#pragma once
// Waits.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class Delay : public TimedAction {
  public:
    static Delay* create(float duration);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    Delay(float duration);
};

}  // namespace eng

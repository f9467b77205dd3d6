#pragma once
// Moves a ProgressBar target's percentage from one value to another.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class ProgressFromTo : public TimedAction {
  public:
    static ProgressFromTo* create(float duration, float from, float to);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    ProgressFromTo(float duration, float from, float to);
    float from_, to_;
};

}  // namespace eng

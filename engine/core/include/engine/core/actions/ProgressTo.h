#pragma once
// Moves a ProgressBar target's percentage to a value.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class ProgressTo : public TimedAction {
  public:
    static ProgressTo* create(float duration, float percent);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    ProgressTo(float duration, float percent);
    float to_, from_ = 0;
};

}  // namespace eng

#pragma once
// An action with a duration: progress p = elapsed / duration goes to update(p), clamped at 1;
// the step that reaches the duration (within a microsecond, so that 30 steps of 1/60 s finish a
// 0.5 s action) calls update(1) exactly once and finishes. A zero duration finishes on its
// first step.
#include "engine/core/actions/Action.h"

namespace eng {

class TimedAction : public Action {
  public:
    float duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    void start(Node* target) override;
    bool step(float dt) override;
    double totalDuration() const override { return duration_; }
    // Progress in [0, 1].
    virtual void update(float p) = 0;

  protected:
    explicit TimedAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
    double elapsed_ = 0;
};

}  // namespace eng

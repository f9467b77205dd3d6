#pragma once
// Runs an action `times` times; each run starts afresh from the target's state at that moment,
// and a run's overshoot goes into the next.
#include "engine/core/actions/Action.h"

namespace eng {

class Repeat : public Action {
  public:
    static Repeat* create(Action* inner, int times);
    void start(Node* target) override;
    void stop() override;
    bool step(float dt) override;
    Action* clone() const override;
    double totalDuration() const override;
    int completed() const { return completed_; }

  private:
    Repeat(Action* inner, int times);
    Ref<Action> inner_;
    int times_;
    int completed_ = 0;
};

}  // namespace eng

#pragma once
// Runs an action again and again until stopped; overshoot carries into the next run.
#include "engine/core/actions/Action.h"

namespace eng {

class RepeatForever : public Action {
  public:
    static RepeatForever* create(Action* inner);
    void start(Node* target) override;
    void stop() override;
    bool step(float dt) override;
    Action* clone() const override;
    double totalDuration() const override;

  private:
    explicit RepeatForever(Action* inner);
    Ref<Action> inner_;
};

}  // namespace eng

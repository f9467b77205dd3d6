#pragma once
// Runs actions one after the other. When one finishes, the rest of that step (its overshoot)
// goes straight into the next, and instant actions run in the step that reaches them.
#include <initializer_list>
#include <vector>

#include "engine/core/actions/Action.h"

namespace eng {

class Sequence : public Action {
  public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    void start(Node* target) override;
    void stop() override;
    bool step(float dt) override;
    Action* clone() const override;
    double totalDuration() const override;
    const std::vector<Ref<Action>>& actions() const { return actions_; }

  private:
    explicit Sequence(const std::vector<Action*>& actions);
    std::vector<Ref<Action>> actions_;
    size_t current_ = 0;
};

}  // namespace eng

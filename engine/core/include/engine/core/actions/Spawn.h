#pragma once
// Runs actions at the same time; finishes when the last one has.
#include <initializer_list>
#include <vector>

#include "engine/core/actions/Action.h"

namespace eng {

class Spawn : public Action {
  public:
    static Spawn* create(std::initializer_list<Action*> actions);
    static Spawn* create(const std::vector<Action*>& actions);
    void start(Node* target) override;
    void stop() override;
    bool step(float dt) override;
    Action* clone() const override;
    double totalDuration() const override;

  private:
    explicit Spawn(const std::vector<Action*>& actions);
    std::vector<Ref<Action>> actions_;
    std::vector<bool> finished_;
};

}  // namespace eng

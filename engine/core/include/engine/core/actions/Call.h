#pragma once
// Calls a function with the target as the sender.
#include <functional>

#include "engine/core/Vec2.h"
#include "engine/core/actions/InstantAction.h"

namespace eng {

class Call : public InstantAction {
  public:
    static Call* create(std::function<void(Node*)> fn);
    void perform() override;
    Action* clone() const override;

  private:
    Call(std::function<void(Node*)> fn);
    std::function<void(Node*)> fn_;
};

}  // namespace eng

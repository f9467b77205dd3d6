#pragma once
// Removes the target from its parent (its actions and timers stop).
#include "engine/core/Vec2.h"
#include "engine/core/actions/InstantAction.h"

namespace eng {

class RemoveSelf : public InstantAction {
  public:
    static RemoveSelf* create();
    void perform() override;
    Action* clone() const override;

  private:
    RemoveSelf();
};

}  // namespace eng

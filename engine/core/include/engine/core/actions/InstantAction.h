#pragma once
// An action that does its work on its first step and finishes there, passing the whole step on
// as overshoot.
#include "engine/core/actions/Action.h"

namespace eng {

class InstantAction : public Action {
  public:
    bool step(float dt) override;
    virtual void perform() = 0;
};

}  // namespace eng

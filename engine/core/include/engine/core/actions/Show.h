#pragma once
// Makes the target visible.
#include "engine/core/Vec2.h"
#include "engine/core/actions/InstantAction.h"

namespace eng {

class Show : public InstantAction {
  public:
    static Show* create();
    void perform() override;
    Action* clone() const override;

  private:
    Show();
};

}  // namespace eng

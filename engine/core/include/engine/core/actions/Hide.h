#pragma once
// Makes the target invisible.
#include "engine/core/Vec2.h"
#include "engine/core/actions/InstantAction.h"

namespace eng {

class Hide : public InstantAction {
  public:
    static Hide* create();
    void perform() override;
    Action* clone() const override;

  private:
    Hide();
};

}  // namespace eng

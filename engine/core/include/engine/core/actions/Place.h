#pragma once
// Puts the target at a position at once.
#include "engine/core/Vec2.h"
#include "engine/core/actions/InstantAction.h"

namespace eng {

class Place : public InstantAction {
  public:
    static Place* create(Vec2 position);
    void perform() override;
    Action* clone() const override;

  private:
    Place(Vec2 position);
    Vec2 position_;
};

}  // namespace eng

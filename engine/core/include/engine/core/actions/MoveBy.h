#pragma once
// Moves the target by an offset (added to where it is, so several moves can combine).
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class MoveBy : public TimedAction {
  public:
    static MoveBy* create(float duration, Vec2 delta);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    MoveBy(float duration, Vec2 delta);
    Vec2 delta_, last_;
};

}  // namespace eng

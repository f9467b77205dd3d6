#pragma once
// Moves the target in a straight line to a position.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class MoveTo : public TimedAction {
  public:
    static MoveTo* create(float duration, Vec2 to);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    MoveTo(float duration, Vec2 to);
    Vec2 from_, to_;
};

}  // namespace eng

#pragma once
// Rotates the target to angles (x and y axis angles), the short way round.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class RotateTo : public TimedAction {
  public:
    static RotateTo* create(float duration, float angle) { return create(duration, angle, angle); }
    static RotateTo* create(float duration, float angleX, float angleY);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    RotateTo(float duration, float angleX, float angleY);
    float toX_, toY_, fromX_ = 0, fromY_ = 0, dX_ = 0, dY_ = 0;
};

}  // namespace eng

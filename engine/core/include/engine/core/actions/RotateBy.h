#pragma once
// Rotates the target by angles (x and y axis angles).
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class RotateBy : public TimedAction {
  public:
    static RotateBy* create(float duration, float angle) { return create(duration, angle, angle); }
    static RotateBy* create(float duration, float angleX, float angleY);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    RotateBy(float duration, float angleX, float angleY);
    float dX_, dY_, fromX_ = 0, fromY_ = 0;
};

}  // namespace eng

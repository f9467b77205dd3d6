#pragma once
// Scales the target to a scale (x and y).
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class ScaleTo : public TimedAction {
  public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    ScaleTo(float duration, float sx, float sy);
    float sx_, sy_, fromX_ = 1, fromY_ = 1;
};

}  // namespace eng

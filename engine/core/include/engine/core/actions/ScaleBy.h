#pragma once
// Scales the target by a factor (x and y): the end scale is the start scale times it.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class ScaleBy : public TimedAction {
  public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    ScaleBy(float duration, float sx, float sy);
    float sx_, sy_, fromX_ = 1, fromY_ = 1;
};

}  // namespace eng

#pragma once
// Jumps: moves by an offset while hopping `jumps` times `height` high.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class JumpBy : public TimedAction {
  public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    JumpBy(float duration, Vec2 delta, float height, int jumps);
    Vec2 delta_, last_, startPos_;
    float height_;
    int jumps_;
};

}  // namespace eng

#pragma once
// Jumps to a position, hopping `jumps` times `height` high.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class JumpTo : public TimedAction {
  public:
    static JumpTo* create(float duration, Vec2 to, float height, int jumps);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    JumpTo(float duration, Vec2 to, float height, int jumps);
    Vec2 to_, delta_, last_, startPos_;
    float height_;
    int jumps_;
};

}  // namespace eng

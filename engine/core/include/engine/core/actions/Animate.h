#pragma once
// Shows the frames of a FrameAnimation on a Sprite target.
#include "engine/core/FrameAnimation.h"
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class Animate : public TimedAction {
  public:
    static Animate* create(FrameAnimation* animation);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    Animate(FrameAnimation* animation);
    Ref<FrameAnimation> animation_;
    Ref<SpriteFrame> original_;
    int lastIndex_ = -1;
};

}  // namespace eng

/*
 * Brings opacity to full over a duration, the one value the caller picks; FadeTo takes the end
 * opacity as well.
 */
#pragma once
// Fades the target to opacity 255.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class FadeIn : public TimedAction {
  public:
    static FadeIn* create(float duration);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    FadeIn(float duration);
    float from_ = 0;
};

}  // namespace eng

/*
 * Brings opacity down to nothing over a duration; making the node invisible is the work of a
 * separate action, Hide.
 */
#pragma once
// Fades the target to opacity 0.
#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class FadeOut : public TimedAction {
  public:
    static FadeOut* create(float duration);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    FadeOut(float duration);
    float from_ = 255;
};

}  // namespace eng

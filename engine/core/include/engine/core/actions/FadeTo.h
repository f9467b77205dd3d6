#pragma once
// Changes the target's opacity to a value.
#include <cstdint>

#include "engine/core/Vec2.h"
#include "engine/core/actions/TimedAction.h"

namespace eng {

class FadeTo : public TimedAction {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    void start(Node* target) override;
    void update(float p) override;
    Action* clone() const override;

  private:
    FadeTo(float duration, uint8_t opacity);
    uint8_t to_;
    float from_ = 255;
};

}  // namespace eng

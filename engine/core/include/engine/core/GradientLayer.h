#pragma once
// A rectangle shaded from a start colour to an end colour along a direction (default: bottom
// to top; (1, 0) runs left to right). Each end keeps its own alpha; the node's opacity
// multiplies both.
#include "engine/core/Layer.h"

namespace eng {

class GradientLayer : public Layer {
  public:
    static GradientLayer* create(Color4B start, Color4B end);
    static GradientLayer* create(Color4B start, Color4B end, Vec2 direction);
    void setStartColor(Color4B c) { start_ = c; }
    void setEndColor(Color4B c) { end_ = c; }
    void setDirection(Vec2 v) { direction_ = v; }
    Color4B startColor() const { return start_; }
    Color4B endColor() const { return end_; }
    Vec2 direction() const { return direction_; }
    // Colours at the four corners (bottom-left, bottom-right, top-right, top-left).
    void cornerColors(Color4B out[4]) const;
    void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) override;

  private:
    Color4B start_, end_;
    Vec2 direction_{0, 1};
};

}  // namespace eng

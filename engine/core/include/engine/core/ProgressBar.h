#pragma once
// Shows part of a sprite according to a percentage. Bar type: the shown part grows from the
// midpoint along the axes whose change rate is 1 (midpoint (0, 0) with rate (1, 0) fills from
// the left). Radial type: a clockwise sweep around the midpoint.
#include "engine/core/Sprite.h"

namespace eng {

class ProgressBar : public Node {
  public:
    enum class Type { Bar, Radial };
    static ProgressBar* create(Sprite* sprite);
    static ProgressBar* create(const std::string& file);  // nullptr when the file fails

    void setType(Type t) { type_ = t; }
    Type type() const { return type_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 midpoint() const { return midpoint_; }
    void setChangeRate(Vec2 r) { changeRate_ = r; }
    Vec2 changeRate() const { return changeRate_; }
    void setPercentage(float p);  // clamped to [0, 100]
    float percentage() const { return percentage_; }
    Sprite* sprite() const { return sprite_.get(); }
    // The shown part of the content rectangle (bar type), local units.
    Rect shownRect() const;

    void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) override;

  private:
    Ref<Sprite> sprite_;
    Type type_ = Type::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    float percentage_ = 0;
};

}  // namespace eng

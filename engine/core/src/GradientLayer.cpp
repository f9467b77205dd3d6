/*
 * Draws a rectangle whose colour runs from start to end along a direction. The blend is worked out
 * at the four corners alone, then tinted, faded by the opacity and added to the draw list as one
 * quad. Positions and colours use the same corner order, counter-clockwise from the origin, and
 * must stay in step.
 */
#include "engine/core/GradientLayer.h"

#include "engine/core/DrawList.h"

namespace eng {
namespace {
void corners(const Affine& w, Size s, Vec2 out[4]) {
    out[0] = w.apply({0, 0});
    out[1] = w.apply({s.width, 0});
    out[2] = w.apply({s.width, s.height});
    out[3] = w.apply({0, s.height});
}
}  // namespace

GradientLayer* GradientLayer::create(Color4B start, Color4B end) {
    return create(start, end, {0, 1});
}

GradientLayer* GradientLayer::create(Color4B start, Color4B end, Vec2 direction) {
    auto* l = new GradientLayer();
    l->autorelease();
    l->init();
    l->start_ = start;
    l->end_ = end;
    l->direction_ = direction;
    return l;
}

void GradientLayer::cornerColors(Color4B out[4]) const {
    // Each corner's share of the way from start to end: its projection on the direction, with
    // the corners centred on the rectangle's middle and scaled so the extremes reach 0 and 1.
    const Vec2 dir = direction_.length() > 0 ? direction_ * (1.0f / direction_.length()) : Vec2(0, 1);
    const Vec2 pts[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // For direction (1, 1) the projections are about -0.71, 0, 0.71 and 0, which scale to shares
    // 0, 0.5, 1 and 0.5. A zero direction has been replaced by (0, 1).
    float proj[4], lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 4; ++i) {
        proj[i] = pts[i].x * dir.x + pts[i].y * dir.y;
        lo = proj[i] < lo ? proj[i] : lo;
        hi = proj[i] > hi ? proj[i] : hi;
    }
    for (int i = 0; i < 4; ++i) {
        const float f = hi > lo ? (proj[i] - lo) / (hi - lo) : 0;
        // Adding 0.5 rounds to the nearest value: halfway from 0 to 255 is 127.5 and becomes 128.
        auto mix = [f](uint8_t a, uint8_t b) { return uint8_t(float(a) + (float(b) - float(a)) * f + 0.5f); };
        out[i] = {mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b), mix(start_.a, end_.a)};
    }
}

void GradientLayer::drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) {
    if (opacity == 0) return;
    GradientQuad q;
    corners(world, contentSize(), q.corners);
    cornerColors(q.colors);
    for (auto& c : q.colors) {
        // Multiplied as unsigned so the product does not wrap at 8 bits: 200 tinted by 128 gives
        // 25600 / 255 = 100.
        c.r = uint8_t(unsigned(c.r) * color.r / 255);
        c.g = uint8_t(unsigned(c.g) * color.g / 255);
        c.b = uint8_t(unsigned(c.b) * color.b / 255);
        c.a = uint8_t(unsigned(c.a) * opacity / 255);
    }
    list.add(q);
}

}  // namespace eng

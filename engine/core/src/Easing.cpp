#include "engine/core/Easing.h"

#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// The overshoot of the back curves: the curve dips about 10 % below its start (back in) or
// rises about 10 % above its end (back out).
constexpr float kBack = 1.70158f;

float linear(float t) {
    return t;
}

// A cubic that pulls back before it leaves: t^2 * ((s + 1) t - s).
float backIn(float t) {
    return t * t * ((kBack + 1) * t - kBack);
}

// The mirror image of back in: overshoots the end and settles.
float backOut(float t) {
    const float u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}

// A ball dropped onto the end value: one long fall and three shrinking bounces, each a
// parabola 7.5625 * x^2 (7.5625 = 2.75^2 makes the first arc reach 1 at t = 1 / 2.75).
float bounceOut(float t) {
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// A quarter of a cosine wave: starts slowly, ends at full speed.
float sineIn(float t) {
    return 1 - std::cos(t * kPi / 2);
}

// A quarter of a sine wave: starts at full speed, ends slowly.
float sineOut(float t) {
    return std::sin(t * kPi / 2);
}

const EasingEntry kTable[] = {
    {Easing::Linear, "linear", linear},     {Easing::BackIn, "back-in", backIn},
    {Easing::BackOut, "back-out", backOut}, {Easing::BounceOut, "bounce-out", bounceOut},
    {Easing::SineIn, "sine-in", sineIn},    {Easing::SineOut, "sine-out", sineOut},
};

}  // namespace

float ease(Easing e, float t) {
    // The ends are exact whatever rounding the curve has, so eased actions land on their values.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    for (const EasingEntry& entry : kTable)
        if (entry.kind == e) return entry.fn(t);
    return t;
}

const EasingEntry* easingTable(int* count) {
    if (count) *count = static_cast<int>(sizeof(kTable) / sizeof(kTable[0]));
    return kTable;
}

}  // namespace eng

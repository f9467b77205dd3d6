#include "engine/core/FocusRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/core/DrawList.h"

namespace eng {
namespace {

constexpr int kCornerSteps = 8;

// The outline of a rounded rectangle, counter-clockwise from the bottom-left corner's arc; every
// outline built with the same step count has the same number of points, so two of them (an outer
// and an inner one) pair up into the quads of a band.
std::vector<Vec2> outline(const Rect& r, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(r.size.width, r.size.height) / 2);
    const Vec2 centres[4] = {{r.minX() + radius, r.minY() + radius},
                             {r.maxX() - radius, r.minY() + radius},
                             {r.maxX() - radius, r.maxY() - radius},
                             {r.minX() + radius, r.maxY() - radius}};
    std::vector<Vec2> pts;
    pts.reserve(4 * (kCornerSteps + 1));
    const float pi = std::numbers::pi_v<float>;
    for (int c = 0; c < 4; ++c) {
        const float from = pi + float(c) * pi / 2;  // bottom-left arc starts pointing left
        for (int i = 0; i <= kCornerSteps; ++i) {
            const float a = from + float(i) * (pi / 2) / kCornerSteps;
            pts.push_back({centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a)});
        }
    }
    return pts;
}

Rect grown(const Rect& r, float by) {
    return Rect(r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

void band(DrawList& list, const Rect& inner, float width, float innerRadius, Color4B color) {
    const std::vector<Vec2> in = outline(inner, innerRadius);
    const std::vector<Vec2> out = outline(grown(inner, width), innerRadius + width);
    // Neighbouring quads overlap a little along the ring: edges shared exactly can leave a
    // hairline of background between them in a rasteriser that fills neither side's pixels.
    auto stretch = [](Vec2 a, Vec2 b, float by) {
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0) return std::pair<Vec2, Vec2>{a, b};
        const Vec2 d{(b.x - a.x) / len * by, (b.y - a.y) / len * by};
        return std::pair<Vec2, Vec2>{{a.x - d.x, a.y - d.y}, {b.x + d.x, b.y + d.y}};
    };
    constexpr float kOverlap = 0.75f;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const auto [inA, inB] = stretch(in[i], in[j], kOverlap);
        const auto [outA, outB] = stretch(out[i], out[j], kOverlap);
        SolidQuad q;
        q.corners[0] = inA;
        q.corners[1] = outA;
        q.corners[2] = outB;
        q.corners[3] = inB;
        q.color = color;
        list.add(q);
    }
}

}  // namespace

float FocusRing::gapAt(double time) {
    const double phase = std::fmod(time, double(kPeriod)) / double(kPeriod);
    const float wave = float(0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi));
    return kGapMin + (kGapMax - kGapMin) * wave;
}

void FocusRing::append(DrawList& list, const Rect& box, double time) {
    if (box.empty()) return;
    const float gap = gapAt(time);
    const Rect inner = grown(box, gap);
    const float radius = kRadius;
    const Color4B ink{kInk.r, kInk.g, kInk.b, 255};
    const Color4B sun{kSun.r, kSun.g, kSun.b, 255};
    band(list, inner, kEdge, radius, ink);
    band(list, grown(inner, kEdge), kBand, radius + kEdge, sun);
    band(list, grown(inner, kEdge + kBand), kEdge, radius + kEdge + kBand, ink);
}

}  // namespace eng

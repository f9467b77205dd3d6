#pragma once
// An axis-aligned rectangle: origin is the bottom-left corner (y grows upwards).
#include <algorithm>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    // An empty rectangle (zero width or height, as a node at scale 0 has) contains nothing.
    bool empty() const { return size.width <= 0 || size.height <= 0; }
    bool contains(Vec2 p) const {
        return !empty() && p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace eng

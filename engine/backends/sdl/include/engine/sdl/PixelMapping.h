#pragma once
// From design units (origin bottom-left, y up) to the pixels of one render output (origin
// top-left, y down): the view's viewport and scale, applied to an output of a given size.
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"

namespace eng {

struct PixelMapping {
    int width = 0, height = 0;  // the whole output, letterbox bars included
    Rect viewport;              // pixels, origin top-left: where the visible design area goes
    float sx = 1, sy = 1;       // pixels per design unit

    Vec2 toPixel(Vec2 d) const {
        return {viewport.origin.x + d.x * sx, viewport.origin.y + viewport.size.height - d.y * sy};
    }
    // The view's current mapping for an output of `width` x `height` pixels. When the output is
    // not the size the view was set up for (a high-DPI drawable), everything scales with it.
    static PixelMapping fromView(int width, int height);
    bool operator==(const PixelMapping&) const = default;
};

}  // namespace eng

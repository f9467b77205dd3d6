/*
 * Converts the view's viewport and scale from window units to an output of the given size, each
 * axis separately: a 1000-wide window drawn 2000 wide gives kx = 2, doubling the viewport's x and
 * width and sx.
 */
#include "engine/sdl/PixelMapping.h"

#include "engine/core/View.h"

namespace eng {

PixelMapping PixelMapping::fromView(int width, int height) {
    PixelMapping m;
    m.width = width;
    m.height = height;
    const Size win = View::windowSize();
    const float kx = win.width > 0 ? float(width) / win.width : 1.0f;
    const float ky = win.height > 0 ? float(height) / win.height : 1.0f;
    const Rect vp = View::viewport();
    m.viewport = Rect(vp.origin.x * kx, vp.origin.y * ky, vp.size.width * kx, vp.size.height * ky);
    m.sx = View::scaleX() * kx;
    m.sy = View::scaleY() * ky;
    return m;
}

}  // namespace eng

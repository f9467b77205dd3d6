#pragma once
// Maps the window onto the design resolution. Policies:
//   ExactFit    the design area is stretched to the window (x and y scaled separately);
//   ShowAll     the whole design area fits inside the window, the rest stays empty (letterbox);
//   FixedHeight the visible height is the design height, the width follows the window's shape;
//   FixedWidth  the visible width is the design width, the height follows the window's shape.
// Fixed height never gives a visible area narrower than 5:4: a narrower or portrait window shows
// the 5:4 area with bars above and below. The policy is applied when the design resolution is
// set; a later window size (a resize, full screen) keeps the visible size the app laid out for
// and scales it to fit, centred (bars left and right or above and below).
// The visible area always starts at design (0, 0).
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

class View {
  public:
    enum class Policy { ExactFit, ShowAll, FixedHeight, FixedWidth };

    static void setWindowSize(Size pixels);
    static Size windowSize();
    static void setDesignResolution(Size design, Policy policy);
    static Size designResolution();
    static Policy policy();
    static Size visibleSize();
    static Vec2 visibleOrigin() { return {}; }
    // Pixels per design unit along each axis.
    static float scaleX();
    static float scaleY();
    // The window rectangle (pixels, origin top-left) the visible area is drawn into.
    static Rect viewport();
    // A window point (pixels, origin top-left, y down) in design coordinates (y up).
    static Vec2 windowToDesign(Vec2 pixel);
    static Vec2 designToWindow(Vec2 design);
    static void setTitle(const char* title);
    static const char* title();
    // A PNG the desktop window shows as its icon (empty: none).
    static void setIconFile(const std::string& path);
    static const std::string& iconFile();
    static void reset();
};

}  // namespace eng

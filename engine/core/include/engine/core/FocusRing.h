#pragma once
// The ring that shows where the focus is: a rounded outline around a box, a thick sun band
// between two ink edges so that it reads on sky, grass and cream alike, breathing outwards and
// back once every kPeriod seconds. Built from solid quads, so every renderer draws it.
#include "engine/core/Color.h"
#include "engine/core/Rect.h"

namespace eng {

class DrawList;

class FocusRing {
  public:
    static constexpr float kPeriod = 1.2f;
    static constexpr float kBand = 12;    // the sun band
    static constexpr float kEdge = 3;     // each ink edge
    static constexpr float kRadius = 28;  // the buttons' corner radius
    static constexpr float kGapMin = 6;   // between the box and the ring's inner edge
    static constexpr float kGapMax = 12;
    static constexpr Color3B kSun{0xFF, 0xCA, 0x28};
    static constexpr Color3B kInk{0x4E, 0x2A, 0x0A};

    FocusRing() = delete;
    // How far the ring stands off the box at `time` (between kGapMin and kGapMax).
    static float gapAt(double time);
    // Appends the ring around `box` (world space) as it looks at `time`.
    static void append(DrawList& list, const Rect& box, double time);
};

}  // namespace eng

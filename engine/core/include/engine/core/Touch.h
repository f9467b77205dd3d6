#pragma once
// One finger (or the mouse) in design coordinates.
#include "engine/core/Vec2.h"

namespace eng {

struct Touch {
    enum class Phase { Began, Moved, Ended, Cancelled };
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
};

}  // namespace eng

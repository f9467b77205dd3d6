/*
 * Maps transition kinds to fixed names; the strings are literals, so the caller never frees them.
 */
#include "engine/core/Transition.h"

namespace eng {

const char* Transition::name(Kind k) {
    switch (k) {
        case Kind::None:
            return "none";
        case Kind::Fade:
            return "fade";
        case Kind::SlideInTop:
            return "slide-in-top";
        case Kind::SlideInBottom:
            return "slide-in-bottom";
        case Kind::SlideInLeft:
            return "slide-in-left";
        case Kind::SlideInRight:
            return "slide-in-right";
        case Kind::MoveInLeft:
            return "move-in-left";
        case Kind::MoveInTop:
            return "move-in-top";
        case Kind::TilesTopRight:
            return "tiles-top-right";
        case Kind::TilesBottomLeft:
            return "tiles-bottom-left";
    }
    // Reached when k holds a value outside the cases above, such as one cast from an integer; it
    // reads as no transition.
    return "none";
}

}  // namespace eng

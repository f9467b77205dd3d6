#pragma once
// How a scene replacement looks, and how long it takes.
#include <string>

namespace eng {

struct Transition {
    enum class Kind {
        None,
        Fade,  // the old scene fades to black, then the new one fades in from black
        SlideInTop,
        SlideInBottom,
        SlideInLeft,
        SlideInRight,  // the new scene slides in from that edge, pushing the old one out
        MoveInLeft,
        MoveInTop,  // the new scene moves in from that edge over the old one
        TilesTopRight,
        TilesBottomLeft,  // the old scene's tiles fade out in a sweep toward that corner
    };
    Kind kind = Kind::None;
    float duration = 0;

    static Transition none() { return {}; }
    static Transition fade(float d) { return {Kind::Fade, d}; }
    static Transition slideInTop(float d) { return {Kind::SlideInTop, d}; }
    static Transition slideInBottom(float d) { return {Kind::SlideInBottom, d}; }
    static Transition slideInLeft(float d) { return {Kind::SlideInLeft, d}; }
    static Transition slideInRight(float d) { return {Kind::SlideInRight, d}; }
    static Transition moveInLeft(float d) { return {Kind::MoveInLeft, d}; }
    static Transition moveInTop(float d) { return {Kind::MoveInTop, d}; }
    static Transition tilesTopRight(float d) { return {Kind::TilesTopRight, d}; }
    static Transition tilesBottomLeft(float d) { return {Kind::TilesBottomLeft, d}; }

    // The event stream's name: "none", "fade", "slide-in-top", ... "tiles-bottom-left".
    static const char* name(Kind k);
};

}  // namespace eng

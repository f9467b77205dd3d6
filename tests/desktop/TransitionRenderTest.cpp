// Every scene transition drawn by the software renderer halfway through (or a quarter and
// three quarters in, for the fade through black): an old red scene giving way to a new blue one.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/sdl/SoftwareFrame.h"

namespace {

using namespace eng;

// A point in design units, with y growing upwards, and the colour class expected there.
struct Probe {
    float x, y;
    char expect;  // 'r' old scene, 'b' new scene, 'R' darkened old, 'B' darkened new
};
// One transition, how many 1/60 s frames to run it, and the points to check at that moment.
struct Case {
    const char* name;
    Transition t;
    int frames;
    std::vector<Probe> probes;
};

// The plain and darkened ranges do not overlap: red at 255 passes 'r' but not 'R', and red at 128
// the reverse. Green is not looked at, and an unknown letter matches nothing, so a mistyped probe
// fails.
bool matches(Color4B p, char want) {
    switch (want) {
        case 'r':
            return p.r > 240 && p.b < 15;
        case 'b':
            return p.b > 240 && p.r < 15;
        case 'R':
            return p.r > 60 && p.r < 200 && p.b < 15;
        case 'B':
            return p.b > 60 && p.b < 200 && p.r < 15;
    }
    return false;
}

TEST(TransitionRender, EachKindShowsBothScenesWhereItShould) {
    Log::setEchoToStderr(false);
    // Each transition lasts one second, so 30 frames is the midpoint, and 15 and 45 frames are the
    // middles of the fade's two halves.
    const Case cases[] = {
        {"fade, first half", Transition::fade(1), 15, {{512, 384, 'R'}}},
        {"fade, second half", Transition::fade(1), 45, {{512, 384, 'B'}}},
        {"slide-in-left", Transition::slideInLeft(1), 30, {{100, 384, 'b'}, {900, 384, 'r'}}},
        {"slide-in-right", Transition::slideInRight(1), 30, {{100, 384, 'r'}, {900, 384, 'b'}}},
        {"slide-in-top", Transition::slideInTop(1), 30, {{512, 700, 'b'}, {512, 60, 'r'}}},
        {"slide-in-bottom", Transition::slideInBottom(1), 30, {{512, 60, 'b'}, {512, 700, 'r'}}},
        {"move-in-left", Transition::moveInLeft(1), 30, {{100, 384, 'b'}, {900, 384, 'r'}}},
        {"move-in-top", Transition::moveInTop(1), 30, {{512, 700, 'b'}, {512, 60, 'r'}}},
        {"tiles-top-right", Transition::tilesTopRight(1), 30, {{30, 30, 'b'}, {1000, 740, 'r'}}},
        {"tiles-bottom-left", Transition::tilesBottomLeft(1), 30, {{30, 30, 'r'}, {1000, 740, 'b'}}},
    };
    SoftwareFrame frame(1024, 768);
    for (const Case& c : cases) {
        // Director and View keep static state, so each case starts afresh. Window and design size
        // are equal, which makes one design unit one pixel.
        Director::reset();
        View::reset();
        View::setWindowSize({1024, 768});
        View::setDesignResolution({1024, 768}, View::Policy::ShowAll);
        Scene* old = Scene::create();
        old->addChild(ColorLayer::create({255, 0, 0, 255}));
        Director::runFirstScene(old);
        // Gives the old scene a frame of its own before it is replaced.
        Director::frame(1.0 / 60);
        Scene* next = Scene::create();
        next->addChild(ColorLayer::create({0, 0, 255, 255}));
        Director::replaceScene(next, c.t);
        for (int i = 0; i < c.frames; ++i) Director::frame(1.0 / 60);
        // Had the transition already ended, only the new scene would be drawn and the probes would
        // say nothing about the mix.
        ASSERT_TRUE(Director::isInTransition()) << c.name;
        DrawList list;
        Director::buildDrawList(list);
        frame.draw(list);
        // The renderer must have opened as many targets as the draw list has BeginTarget commands.
        EXPECT_EQ(frame.renderer().stats().targets, list.count<BeginTarget>()) << c.name;
        for (const Probe& p : c.probes) {
            // Pixel rows count from the top, so y is flipped: design y 700 reads row 67, and y 60
            // reads row 707.
            const Color4B px = frame.pixel(int(p.x), 767 - int(p.y));
            EXPECT_TRUE(matches(px, p.expect))
                << c.name << " at (" << p.x << ", " << p.y << "): " << int(px.r) << "," << int(px.g) << ","
                << int(px.b) << " wanted " << p.expect;
        }
    }
    Director::reset();
    Log::setEchoToStderr(true);
}

}  // namespace

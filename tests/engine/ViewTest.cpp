#include <gtest/gtest.h>

#include "engine/core/View.h"

using eng::Size;
using eng::View;

namespace {
struct Case {
    Size window;
    View::Policy policy;
    Size visible;
};
}  // namespace

TEST(View, VisibleSizeForEachPolicyAndScreenShape) {
    const Case cases[] = {
        {{1280, 1024}, View::Policy::FixedHeight, {960, 768}},  // 5:4 keeps a narrower width
        {{1920, 1080}, View::Policy::ShowAll, {1024, 768}},     // 16:9 letterboxed
        {{1920, 1080}, View::Policy::FixedHeight, {1365.333f, 768}},
        {{2048, 1536}, View::Policy::FixedHeight, {1024, 768}},  // 4:3 exactly
        {{1280, 1024}, View::Policy::FixedWidth, {1024, 819.2f}},
        {{800, 800}, View::Policy::ExactFit, {1024, 768}},
    };
    for (const Case& c : cases) {
        View::reset();
        View::setWindowSize(c.window);
        View::setDesignResolution({1024, 768}, c.policy);
        EXPECT_NEAR(View::visibleSize().width, c.visible.width, 0.01f)
            << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(View::visibleSize().height, c.visible.height, 0.01f);
    }
    View::reset();
}

TEST(View, ShowAllLetterboxesAndPointerMapsIntoDesignSpace) {
    View::reset();
    View::setWindowSize({1920, 1080});
    View::setDesignResolution({1024, 768}, View::Policy::ShowAll);
    const eng::Rect vp = View::viewport();
    EXPECT_NEAR(vp.size.height, 1080, 0.01f);
    EXPECT_NEAR(vp.size.width, 1440, 0.01f);
    EXPECT_NEAR(vp.origin.x, 240, 0.01f);  // black bars of 240 px on each side
    // The window's top-left corner of the picture is design (0, 768); its centre is the centre.
    const eng::Vec2 tl = View::windowToDesign({240, 0});
    EXPECT_NEAR(tl.x, 0, 0.01f);
    EXPECT_NEAR(tl.y, 768, 0.01f);
    const eng::Vec2 c = View::windowToDesign({960, 540});
    EXPECT_NEAR(c.x, 512, 0.01f);
    EXPECT_NEAR(c.y, 384, 0.01f);
    const eng::Vec2 back = View::designToWindow(c);
    EXPECT_NEAR(back.x, 960, 0.01f);
    EXPECT_NEAR(back.y, 540, 0.01f);
    View::reset();
}

TEST(View, ExactFitScalesTheAxesApart) {
    View::reset();
    View::setWindowSize({2048, 768});
    View::setDesignResolution({1024, 768}, View::Policy::ExactFit);
    EXPECT_FLOAT_EQ(View::scaleX(), 2);
    EXPECT_FLOAT_EQ(View::scaleY(), 1);
    EXPECT_NEAR(View::windowToDesign({2048, 768}).x, 1024, 0.01f);
    View::reset();
}

// The window changes after the app laid out its scene (a live resize, full screen): the visible
// size stays, and its picture is scaled to fit and centred. Narrow and portrait windows show the
// 5:4 area with bars above and below.
TEST(View, ResizedAndNarrowWindowsLetterboxTheLaidOutAreaCentred) {
    struct Case {
        Size start;
        View::Policy policy;
        Size resized;
        Size visible;
        eng::Rect viewport;
    };
    const Case cases[] = {
        // 4:3 start, then wider: bars left and right, not the scene stuck to the left.
        {{1024, 768}, View::Policy::FixedHeight, {1600, 768}, {1024, 768}, {288, 0, 1024, 768}},
        // 4:3 start, then narrower: bars above and below, nothing cut off on the right.
        {{1024, 768}, View::Policy::FixedHeight, {800, 768}, {1024, 768}, {0, 84, 800, 600}},
        // 16:9 start (show-all), then full screen on a 16:10 monitor.
        {{1280, 720}, View::Policy::ShowAll, {1920, 1200}, {1024, 768}, {160, 0, 1600, 1200}},
        // 5:4 start keeps its 960 units wide; a 16:9 window then centres them.
        {{1280, 1024}, View::Policy::FixedHeight, {1920, 1080}, {960, 768}, {285, 0, 1350, 1080}},
        // Portrait at start: the 5:4 area, centred vertically.
        {{600, 900}, View::Policy::FixedHeight, {600, 900}, {960, 768}, {0, 210, 600, 480}},
        // A very narrow window after a 4:3 start.
        {{1024, 768}, View::Policy::FixedHeight, {300, 1000}, {1024, 768}, {0, 387.5f, 300, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.width << "x" << c.start.height << " -> " << c.resized.width
                                        << "x" << c.resized.height);
        View::reset();
        View::setWindowSize(c.start);
        View::setDesignResolution({1024, 768}, c.policy);
        View::setWindowSize(c.resized);
        EXPECT_NEAR(View::visibleSize().width, c.visible.width, 0.01f);
        EXPECT_NEAR(View::visibleSize().height, c.visible.height, 0.01f);
        const eng::Rect vp = View::viewport();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 0.01f);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 0.01f);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 0.01f);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 0.01f);
        // The centre of the window is the centre of the visible area, in both directions.
        const eng::Vec2 centre = View::windowToDesign({c.resized.width / 2, c.resized.height / 2});
        EXPECT_NEAR(centre.x, c.visible.width / 2, 0.01f);
        EXPECT_NEAR(centre.y, c.visible.height / 2, 0.01f);
    }
    View::reset();
}

/*
 * Drives the loading scene on its own, from its built but not yet running state to the request for
 * the menu scene. The fixture starts the app through ShellHarness, then builds a SceneLoading that
 * enters only when a test calls run() and advances a frame. Tests read the scene's public fields
 * for its state and the recorded event stream for what it asked of the engine. The recording is
 * cleared after start-up, so the counts of scene events cover this scene alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellHarness.h"
#include "app/SceneLoading.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"
#include "engine/core/Touch.h"

using eng::Json;

namespace {

// One frame at 60 frames a second, used as the unit for timing tolerances.
constexpr double kFrame = 1.0 / 60.0;

class LoadingTest : public testing::Test {
  protected:
    void SetUp() override {
        // The app's own start-up fixes the view and the stores; then the loading scene runs alone.
        h.start("http://127.0.0.1:9/");
        eng::EventStream::clearRecorded();
        scene = SceneLoading::scene();
        loading = dynamic_cast<SceneLoading*>(scene->childByTag(1));
        // A fatal failure in SetUp makes the test body be skipped, so the tests can use `loading`
        // without a check of their own.
        ASSERT_NE(loading, nullptr);
    }
    // Only requests the replacement; the scene enters on the next frame. The time is noted at the
    // request, so delays measured from `t0` include that entry frame.
    void run() {
        eng::Director::replaceScene(scene);
        t0 = eng::EventStream::time();
    }
    ShellHarness h{"loading"};
    eng::Scene* scene = nullptr;
    SceneLoading* loading = nullptr;
    double t0 = 0;
};

// File name without its folders. If there is no slash, rfind gives npos, and npos + 1 wraps to 0,
// which keeps the whole name.
std::string pictureOf(eng::Sprite* s) {
    return s->file().substr(s->file().rfind('/') + 1);
}

}  // namespace

TEST_F(LoadingTest, BuildsItsFiveSpritesAndTheEmptyMenu) {
    EXPECT_EQ(loading->tag(), 1);
    EXPECT_EQ(scene->childCount(), 1);
    struct Case {
        eng::Sprite* sprite;
        const char* picture;
        eng::Vec2 at;
    };
    for (Case c : {Case{loading->backdrop, "BackdropMenu.png", {512, 384}},
                   Case{loading->barFrame, "LoadingBar1.png", {512, 290}},
                   Case{loading->loadingBar->sprite(), "LoadingBar2.png", {}},
                   Case{loading->logo, "LogoNuvik.png", {975, 725}},
                   Case{loading->title, "TitleKipraBendera.png", {512, 630}}}) {
        ASSERT_NE(c.sprite, nullptr) << c.picture;
        EXPECT_EQ(pictureOf(c.sprite), c.picture);
        // The bar's sprite belongs to the progress bar, which holds the place on screen. Its own
        // position is therefore left out here and the bar's is checked below.
        if (c.sprite != loading->loadingBar->sprite()) {
            EXPECT_EQ(c.sprite->position(), c.at) << c.picture;
        }
    }
    EXPECT_EQ(loading->loadingBar->position(), eng::Vec2(501, 292));
    EXPECT_EQ(loading->loadingBar->type(), eng::ProgressBar::Type::Bar);
    EXPECT_EQ(loading->loadingBar->midpoint(), eng::Vec2(0, 0));
    EXPECT_EQ(loading->loadingBar->changeRate(), eng::Vec2(1, 0));
    EXPECT_EQ(loading->loadingBar->percentage(), 0);

    // Drawing order: the five in their order at z 0, the menu above at z 1.
    const std::vector<eng::Node*> expected = {loading->backdrop, loading->barFrame, loading->loadingBar,
                                              loading->logo,     loading->title,    loading->menu};
    EXPECT_EQ(loading->children(), expected);
    EXPECT_EQ(loading->menu->localZOrder(), 1);
    EXPECT_EQ(loading->menu->position(), eng::Vec2(0, 0));
    EXPECT_EQ(loading->menu->childCount(), 0);
    EXPECT_EQ(loading->nextScene, 0);
}

// Touches are refused while the opening runs (one update) and claimed, then ignored, after it.
TEST_F(LoadingTest, TouchesRefusedUntilTheOpeningEnds) {
    eng::Touch t;
    EXPECT_TRUE(loading->frozen);
    // The scene is frozen from its set-up on, before it has ever run. The handler is called
    // directly here, so no dispatcher is involved in the answer.
    EXPECT_FALSE(loading->touchBegan(t));
    run();
    h.frames(1);  // the replacement: the scene enters, its opening's delay starts
    EXPECT_TRUE(loading->isRunning());
    EXPECT_TRUE(loading->frozen);
    EXPECT_FALSE(loading->touchBegan(t));
    h.frames(1);  // the opening ends on the next update
    EXPECT_FALSE(loading->frozen);
    EXPECT_TRUE(loading->touchBegan(t));
    // A claimed touch and the back key do nothing.
    loading->touchMoved(t);
    loading->touchEnded(t);
    loading->keyReleased(eng::kKeyBack);
    EXPECT_EQ(loading->nextScene, 0);
    // The single scene event is the one caused by run(); the touch and the back key added none.
    EXPECT_TRUE(ShellHarness::events("scene").size() == 1u);
}

TEST_F(LoadingTest, BarFillsInOneSecondThenTheMenuIsRequestedWhateverThePlayerDoes) {
    run();
    double half = -1;
    // 90 frames are 1.5 seconds: enough for the fill and the request, but short of the end of the
    // half-second fade that follows. Running longer could release the old scene while `loading`
    // still points at it.
    for (int i = 0; i < 90; ++i) {
        // A tap and a back key press every seventh frame fall before, during and after the fill,
        // so input in any of these phases would show up as an extra scene event or a shifted time.
        if (i % 7 == 0) {
            eng::EventDispatcher::queueTouch(eng::Touch::Phase::Began, 1, {512, 300});
            eng::EventDispatcher::queueTouch(eng::Touch::Phase::Ended, 1, {512, 300});
            eng::EventDispatcher::queueKey(eng::kKeyBack, true);
            eng::EventDispatcher::queueKey(eng::kKeyBack, false);
        }
        h.frames(1);
        if (i == 30) half = loading->loadingBar->percentage();
    }
    // About half way after half a second: the fill is linear.
    EXPECT_NEAR(half, 50, 3.5);
    const auto scenes = ShellHarness::events("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "SceneLoading");
    EXPECT_EQ(scenes[1]["name"], "SceneMenu");
    EXPECT_EQ(scenes[1]["transition"], "fade");
    EXPECT_NEAR(scenes[1]["duration"].get<double>(), 0.5, 1e-6);
    // The window runs from half a frame before to two and a half frames after the full second,
    // which leaves room for the entry frame and the opening's update.
    EXPECT_NEAR(scenes[1]["t"].get<double>() - t0, 1.0 + kFrame, 1.5 * kFrame);
    // Frozen again by the closing, so input during the fade cannot request a second scene.
    EXPECT_TRUE(loading->frozen);
    EXPECT_EQ(loading->loadingBar->percentage(), 100);
}

// The closing stops every effect that still plays.
TEST_F(LoadingTest, ClosingStopsEffects) {
    run();
    h.frames(1);
    // Played as a loop, so it cannot end by itself and a stop event must come from the closing.
    const int id = NuvikAudio::playEffect("sfx/touch", 1.0f, true, false);
    ASSERT_GE(id, 0) << "sfx/touch is in the asset tree";
    // Just past the menu request at about one second, when the closing has run.
    h.advance(1.1);
    bool stopped = false;
    for (const Json& e : ShellHarness::events("sound"))
        if (e["op"] == "stop" && e["id"] == id) stopped = true;
    EXPECT_TRUE(stopped);
}

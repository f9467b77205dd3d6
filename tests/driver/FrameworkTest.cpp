/*
 * Plays scripted taps, keys and waits against SceneProbe to check how a screen opens, ignores
 * input while frozen, and closes into the next one. The waits follow the probe's timings: the
 * button grows from 0.5 s to 1 s, the freeze lifts at 1 s, and a press leads to 0.3 s of closing
 * and a 0.5 s fade.
 */
#include <gtest/gtest.h>

#include "DriverFixture.h"

using namespace eng;

class FrameworkTest : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        View::setDesignResolution({1024, 768}, View::Policy::FixedHeight);
        Director::runFirstScene(SceneProbe::scene());
        probe = static_cast<SceneProbe*>(Director::runningScene()->childByTag(1));
    }
    // Every line of these scripts must be well formed and succeed.
    void run(const std::string& line) { ASSERT_TRUE(DriverFixture::run(line)); }
    // Belongs to the running scene, so the tests read it only until the next scene takes over.
    SceneProbe* probe = nullptr;
};

TEST_F(FrameworkTest, OpensFrozenThenAnswersTheBackKeyAndClosesThroughAFade) {
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(Director::runningScene()->name(), "SceneProbe");
    EXPECT_TRUE(probe->frozen);
    run("key back");  // ignored while the opening runs
    run("wait 0.5");
    EXPECT_EQ(probe->presses, 0);
    EXPECT_TRUE(probe->frozen);
    run("wait 0.5");
    EXPECT_FALSE(probe->frozen);
    EXPECT_FLOAT_EQ(probe->buttonBack->scaleX(), 1.0f);
    // Drops the event of the first scene, so that exactly one remains after the change.
    EventStream::clearRecorded();
    run("key back");
    EXPECT_EQ(probe->presses, 1);
    EXPECT_TRUE(probe->frozen);
    run("key back");  // closing: frozen again, no second press
    EXPECT_EQ(probe->presses, 1);
    run("wait 0.3");
    // The event is recorded when the fade begins, while the transition is still under way.
    const auto scenes = EventStream::recorded("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "SceneProbeNext");
    EXPECT_EQ(scenes[0]["transition"], "fade");
    EXPECT_EQ(scenes[0]["duration"], 0.5);
    EXPECT_TRUE(Director::isInTransition());
    run("wait 0.6");
    EXPECT_FALSE(Director::isInTransition());
    EXPECT_EQ(Director::runningScene()->name(), "SceneProbeNext");
}

TEST_F(FrameworkTest, TheBackButtonLeadsWhereTheKeyDoes) {
    run("wait 1");
    run("tap 60 700");  // the button, grown to full size by now
    EXPECT_EQ(probe->presses, 1);
    // Covers closing and fade together: 0.3 + 0.5 = 0.8 s.
    run("wait 0.9");
    EXPECT_EQ(Director::runningScene()->name(), "SceneProbeNext");
}

TEST_F(FrameworkTest, KeysPressTheBackButtonOnlyWhenATapWould) {
    run("key tab");  // scale 0: nothing to focus yet
    run("key enter");
    EXPECT_EQ(Director::runningScene()->focus().focused(), nullptr);
    run("wait 0.75");  // grown, but the scene is still frozen
    run("key tab");
    EXPECT_EQ(Director::runningScene()->focus().focused(), probe->buttonBack);
    run("key enter");
    run("key space");
    EXPECT_EQ(probe->presses, 0);
    // Brings the total to 1.05 s, just past the end of the freeze.
    run("wait 0.3");
    run("key space");
    EXPECT_EQ(probe->presses, 1);
    run("key enter");  // closing: frozen again
    EXPECT_EQ(probe->presses, 1);
    run("wait 0.9");
    EXPECT_EQ(Director::runningScene()->name(), "SceneProbeNext");
}

TEST_F(FrameworkTest, TapDuringTheOpeningMissesTheStillHiddenButton) {
    run("tap 60 700");  // scale 0 until 0.5 s
    // Long enough to show that the early tap was dropped, not kept for later.
    run("wait 2");
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(Director::runningScene()->childByTag(1), probe);
}

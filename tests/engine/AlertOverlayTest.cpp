// The alert the game draws itself: it stops nothing (frames, actions and timers of the scene run
// on), it takes every touch and key while it shows, a tap, Enter, Space or the back key (on the
// release) dismisses it without the key reaching the scene, and alerts raised meanwhile wait.
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/core/AlertOverlay.h"

using namespace eng;

namespace {

// The scene's own key and touch listeners write what they hear into one list. An empty list
// therefore proves that the alert kept an input to itself, and the order of entries shows what got
// through.
class AlertOverlayTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The overlay is reached through static calls, not owned by the scene, so each test clears
        // it before and after itself.
        AlertOverlay::reset();
        auto* keys = KeyListener::create();
        keys->onPressed = [this](int k) { heard.push_back("press " + std::to_string(k)); };
        keys->onReleased = [this](int k) { heard.push_back("release " + std::to_string(k)); };
        EventDispatcher::addKeyListener(keys, scene);
        auto* touch = TouchListener::create();
        touch->setSwallowTouches(true);
        // Returning true claims the touch; without that the listener would not be told later that
        // the touch was cancelled.
        touch->onBegan = [this](Touch&) { return heard.push_back("touch"), true; };
        touch->onCancelled = [this](Touch&) { heard.push_back("cancel"); };
        EventDispatcher::addTouchListener(touch, scene);
    }
    void TearDown() override {
        AlertOverlay::reset();
        EngineTest::TearDown();
    }
    // Only queues the press and the release; nothing is delivered until the test runs a frame, and
    // both then arrive in the same one.
    static void key(int code) {
        EventDispatcher::queueKey(code, true);
        EventDispatcher::queueKey(code, false);
    }
    // Keeps the order of the draw list, so a later entry is drawn above an earlier one.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const DrawCommand& c : Director::drawList().commands())
            if (auto* t = std::get_if<TextItem>(&c)) out.push_back(t->text);
        return out;
    }
    std::vector<std::string> heard;
};

TEST_F(AlertOverlayTest, TheSceneRunsOnUnderTheAlertAndItIsDrawnOnTop) {
    Node* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveBy::create(1.0f, {100, 0}));
    int ticks = 0;
    // At 0.25 s a tick, one second has room for four; the check below asks for three, which leaves
    // slack for frame rounding.
    scene->schedule([&](float) { ++ticks; }, 0.25f, "tick");
    AlertOverlay::show("Could not connect to server.\nCheck your internet connection", "Connection Failed");
    seconds(1.0);
    EXPECT_TRUE(AlertOverlay::isShown());
    EXPECT_NEAR(mover->position().x, 100, 0.01) << "the scene's actions stopped";
    EXPECT_GE(ticks, 3) << "the scene's timers stopped";
    const std::vector<std::string> t = texts();
    // Must stop the test here: with fewer than three texts the unsigned subtraction below would
    // wrap and index out of range.
    ASSERT_GE(t.size(), 3u);
    // The alert's texts come last in the frame: above everything the scene drew.
    EXPECT_EQ(t[t.size() - 3], "Could not connect to server.\nCheck your internet connection");
    EXPECT_EQ(t[t.size() - 2], "Connection Failed");
    EXPECT_EQ(t.back(), "OK");
}

TEST_F(AlertOverlayTest, EachDismissingInputClosesItAndReachesNothingBelow) {
    struct Case {
        const char* what;
        int key;  // kKeyNone: a tap
        bool dismisses;
    };
    const Case cases[] = {{"a tap", kKeyNone, true},           {"Enter (controller A)", kKeyEnter, true},
                          {"Space", kKeySpace, true},          {"back (Escape, controller B)", kKeyBack, true},
                          {"an arrow", kKeyRight, false},      {"Tab", kKeyTab, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        AlertOverlay::show("title", "message");
        frames(1);
        if (c.key == kKeyNone) {
            EventDispatcher::queueTouch(Touch::Phase::Began, 1, {10, 10});
            EventDispatcher::queueTouch(Touch::Phase::Ended, 1, {10, 10});
        } else {
            key(c.key);
        }
        frames(1);
        EXPECT_EQ(AlertOverlay::isShown(), !c.dismisses);
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(heard.empty()) << heard.front();
        // The arrow and Tab leave the alert up, so it has to be cleared before the scene can be
        // heard again.
        AlertOverlay::reset();
        // Once gone, the scene hears input again.
        key(kKeyEnter);
        frames(1);
        // One press and one release.
        EXPECT_EQ(heard.size(), 2u);
    }
}

TEST_F(AlertOverlayTest, AlertsRaisedMeanwhileWaitTheirTurnAndATouchHeldBeforeIsCancelled) {
    EventDispatcher::queueTouch(Touch::Phase::Began, 4, {10, 10});
    frames(1);
    ASSERT_EQ(heard, std::vector<std::string>{"touch"});
    AlertOverlay::show("first", "one");
    AlertOverlay::show("second", "two");
    // Counts only the alerts queued behind the one on screen: two raised, one waiting.
    EXPECT_EQ(AlertOverlay::waiting(), 1);
    EventDispatcher::queueTouch(Touch::Phase::Ended, 4, {10, 10});
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"touch", "cancel"}));
    EXPECT_EQ(AlertOverlay::shownTitle(), "first") << "the end of a touch begun before it is no tap on it";
    // A press and release close just one alert, so the second is still up after this frame and
    // needs a key of its own.
    key(kKeyEnter);
    frames(1);
    EXPECT_EQ(AlertOverlay::shownTitle(), "second");
    key(kKeyBack);
    frames(1);
    EXPECT_FALSE(AlertOverlay::isShown());
}

}  // namespace

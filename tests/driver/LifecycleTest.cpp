// The driver's background and foreground commands: the application hears of each change once,
// input waits for the app to come back, a finger that was down is cancelled, and the virtual
// clock goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverFixture.h"
#include "engine/core/Application.h"

using namespace eng;

namespace {

// Stops the frame loop while away, as the game does, and counts the notices.
class LifecycleApp : public Application {
  public:
    bool onStart() override { return true; }
    void onBackground() override {
        ++backgrounds;
        Director::stopFrameLoop();
    }
    void onForeground() override {
        ++foregrounds;
        Director::startFrameLoop();
    }
    int backgrounds = 0;
    int foregrounds = 0;
};

class LifecycleTest : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        Director::runFirstScene(SceneProbe::scene());
    }
    static std::vector<std::string> acknowledged() {
        std::vector<std::string> out;
        for (const Json& e : EventStream::recorded("ok")) out.push_back(e["cmd"]);
        return out;
    }

    LifecycleApp app;
};

}  // namespace

TEST_F(LifecycleTest, EachChangeReachesTheApplicationOnceAndEndsWithOk) {
    EXPECT_FALSE(driver.inBackground());
    EXPECT_TRUE(run("background"));
    EXPECT_TRUE(driver.inBackground());
    EXPECT_TRUE(run("background"));  // already away: no second notice
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 0);
    EXPECT_TRUE(run("foreground"));
    EXPECT_TRUE(run("foreground"));
    EXPECT_FALSE(driver.inBackground());
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_EQ(acknowledged(),
              (std::vector<std::string>{"background", "background", "foreground", "foreground"}));
    EXPECT_TRUE(EventStream::recorded("error").empty());
    // Once back, the next trip away is a new notice.
    EXPECT_TRUE(run("background"));
    EXPECT_EQ(app.backgrounds, 2);
}

TEST_F(LifecycleTest, TimeGoesOnWhileTheStoppedLoopRunsNothing) {
    int ticks = 0;
    Director::runningScene()->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    run("wait 0.5");
    const int before = ticks;
    const long framesBefore = Director::frameCount();
    ASSERT_GT(before, 0);
    run("background");
    run("wait 2");
    // The clock (and so whatever sleeps on it) moved; the app's stopped loop ran no frame.
    EXPECT_NEAR(Clock::now(), 2.5, 1e-9);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(Director::frameCount(), framesBefore);
    run("foreground");
    run("wait 0.5");
    EXPECT_GT(ticks, before);
    EXPECT_GT(Director::frameCount(), framesBefore);
}

TEST_F(LifecycleTest, TouchesAndKeysAreRefusedUntilTheAppIsBack) {
    run("background");
    for (const char* line : {"tap 10 20", "down 10 20", "up 10 20", "key back"}) {
        EventStream::clearRecorded();
        EXPECT_FALSE(run(line)) << line;
        const auto errors = EventStream::recorded("error");
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_EQ(errors[0]["cmd"], line);
        EXPECT_NE(errors[0]["message"].get<std::string>().find("background"), std::string::npos);
        EXPECT_TRUE(EventStream::recorded("ok").empty()) << line;
        EXPECT_EQ(EventDispatcher::queuedCount(), 0) << line;
    }
    // Looking at the screen still works while away.
    EXPECT_TRUE(run("dump"));
    run("foreground");
    EXPECT_TRUE(run("tap 10 20"));
    EXPECT_TRUE(run("key back"));
}

TEST_F(LifecycleTest, AFingerDownWhenTheAppLeavesIsCancelled) {
    std::vector<Touch::Phase> phases;
    auto* l = TouchListener::create();
    l->onBegan = [&](Touch&) {
        phases.push_back(Touch::Phase::Began);
        return true;
    };
    l->onEnded = [&](Touch&) { phases.push_back(Touch::Phase::Ended); };
    l->onCancelled = [&](Touch&) { phases.push_back(Touch::Phase::Cancelled); };
    EventDispatcher::addTouchListener(l, Director::runningScene()->childByTag(1));

    run("down 300 300");
    run("background");
    run("wait 1");
    run("foreground");
    run("wait 0.1");
    run("up 300 300");  // the lifted finger belongs to a touch that is over
    EXPECT_EQ(phases, (std::vector<Touch::Phase>{Touch::Phase::Began, Touch::Phase::Cancelled}));

    // Without a finger down, the trip away cancels nothing.
    phases.clear();
    run("tap 300 300");
    run("background");
    run("foreground");
    run("wait 0.1");
    EXPECT_EQ(phases, (std::vector<Touch::Phase>{Touch::Phase::Began, Touch::Phase::Ended}));
}

/*
 * Checks when timers, per-frame updates and actions run, how often and with which delta. The tests
 * schedule callbacks that count or record into locals, move time on with seconds() or frames(),
 * then compare. The callbacks capture those locals by reference, and the expected numbers rest on
 * frames of 1/60 s.
 */
#include "EngineTest.h"

using namespace eng;

class SchedulerTest : public EngineTest {};

TEST_F(SchedulerTest, OneSecondTimerFiresSixtyTimesInSixtySeconds) {
    int fired = 0;
    float lastDt = 0;
    scene->schedule([&](float dt) { ++fired, lastDt = dt; }, 1.0f, "tick");
    seconds(60);
    EXPECT_EQ(fired, 60);
    EXPECT_FLOAT_EQ(lastDt, 1.0f);
    seconds(0.5);
    EXPECT_EQ(fired, 60);
}

TEST_F(SchedulerTest, PerFrameUpdateGetsEveryFrameWithItsDelta) {
    struct Counter : Node {
        int n = 0;
        float sum = 0;
        void update(float dt) override {
            ++n;
            sum += dt;
        }
    };
    auto* c = make<Counter>();
    scene->addChild(c);
    c->scheduleUpdate();
    frames(30);
    EXPECT_EQ(c->n, 30);
    // 30 frames of 1/60 s add up to 0.5 s, give or take float rounding.
    EXPECT_NEAR(c->sum, 0.5f, 1e-4f);
    c->unscheduleUpdate();
    frames(5);
    EXPECT_EQ(c->n, 30);
}

TEST_F(SchedulerTest, TimersOfANodeThatIsNotRunningWait) {
    Ref<Node> n = Node::create();
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0.5f, "t");
    seconds(3);
    EXPECT_EQ(fired, 0);
    scene->addChild(n.get());
    seconds(1);
    // The 3 s spent outside the scene are not made up: 1 s at 0.5 s gives 2 firings, not 8.
    EXPECT_EQ(fired, 2);
    n->removeFromParent(false);  // leaves the scene without cleanup: paused, not gone
    seconds(2);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(n->isScheduled("t"));
}

TEST_F(SchedulerTest, UnscheduleOneOrAll) {
    int a = 0, b = 0, c = 0;
    scene->schedule([&](float) { ++a; }, 0.1f, "a");
    scene->schedule([&](float) { ++b; }, 0.1f, "b");
    scene->schedule([&](float) { ++c; }, 0.1f, "c");
    seconds(0.5);
    scene->unschedule("a");
    EXPECT_FALSE(scene->isScheduled("a"));
    seconds(0.5);
    scene->unscheduleAllTimers();
    seconds(0.5);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(c, 10);
}

TEST_F(SchedulerTest, RepeatCountAndDelay) {
    std::vector<double> at;
    // The repeat count leaves out the first firing, and the delay replaces the first interval:
    // 1.0, 1.5, 2.0, then the timer is gone.
    scene->schedule([&](float) { at.push_back(Clock::now()); }, 0.5f, 2, 1.0f, "r");  // 3 firings
    seconds(5);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 1.0, 1e-6);
    EXPECT_NEAR(at[1], 1.5, 1e-6);
    EXPECT_NEAR(at[2], 2.0, 1e-6);
    EXPECT_FALSE(scene->isScheduled("r"));
}

TEST_F(SchedulerTest, ScheduleOnceAndUnscheduleFromInsideTheCallback) {
    int once = 0, self = 0;
    scene->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
    scene->schedule(
        [&](float) {
            // Interval 0 fires each frame, so without this the 2 s would give about 120 calls.
            if (++self == 3) scene->unschedule("self");
        },
        0, "self");
    seconds(2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(self, 3);
}

TEST_F(SchedulerTest, TimersRunBeforeActionsInStartOrder) {
    std::vector<std::string> order;
    Node* n = Node::create();
    scene->addChild(n);
    // Started before both timers, so its last place in the order comes from its kind, not its
    // start.
    n->runAction(RepeatForever::create(Call::create([&](Node*) { order.push_back("action"); })));
    n->schedule([&](float) { order.push_back("timer1"); }, 0, "t1");
    scene->schedule([&](float) { order.push_back("timer2"); }, 0, "t2");
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"timer1", "timer2", "action"}));
}

TEST_F(SchedulerTest, TimerScheduledDuringAFrameStartsInTheNext) {
    int fired = 0;
    // The inner timer must wait even though its interval is 0 and it is added mid-frame.
    scene->scheduleOnce([&](float) { scene->schedule([&](float) { ++fired; }, 0, "inner"); }, 0, "outer");
    frames(1);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
}

/*
 * Checks the timing and the lifetime of actions by stepping a test scene in fixed frames of 1/60
 * s. Each test attaches actions to nodes, advances by frames() or seconds(), and compares
 * positions, scales or counts with the values worked out for that moment. Actions advance only
 * while their node is in the running scene, which is why node() adds each node to it.
 */
#include <cmath>
#include <memory>

#include "EngineTest.h"

using namespace eng;

class ActionTest : public EngineTest {
  protected:
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    // Runs `a` on `n` from inside a frame (frame f), as game code does.
    void runInFrame(Node* n, Action* a) {
        // The scheduled lambda copies this reference, which holds the action until the frame that
        // starts it.
        Ref<Action> keep(a);
        scene->scheduleOnce([n, keep](float) { n->runAction(keep.get()); }, 0, "start");
        frames(1);
    }
};

TEST_F(ActionTest, SequenceOfMoveDelayCallFiresAtThreeQuartersOfASecond) {
    Node* n = node();
    double start = Clock::now(), firedAt = -1;
    n->runAction(Sequence::create({MoveBy::create(0.5f, {100, 0}), Delay::create(0.25f),
                                   Call::create([&](Node*) { firedAt = Clock::now(); })}));
    seconds(2);
    ASSERT_GE(firedAt, 0);
    // The nominal time is 0.5 + 0.25 = 0.75 s, and a call can only happen on a frame, so one frame
    // of slack is allowed.
    EXPECT_LE(std::fabs(firedAt - start - 0.75), kFrame + 1e-9);
    EXPECT_FLOAT_EQ(n->position().x, 100);
}

TEST_F(ActionTest, FirstStepIsInTheNextFrameWithThatFramesDelta) {
    Node* n = node();
    runInFrame(n, MoveBy::create(1.0f, {60, 0}));  // started during this frame
    EXPECT_FLOAT_EQ(n->position().x, 0);           // no step in the frame that started it
    frames(1);
    EXPECT_NEAR(n->position().x, 1.0f, 1e-4f);  // one frame = 1/60 of the way
    // One step is already done, so 59 more make the 60 steps of a full second.
    frames(59);
    EXPECT_FLOAT_EQ(n->position().x, 60);
    EXPECT_EQ(n->runningActionCount(), 0);  // finished on the 60th step, not the 61st
}

TEST_F(ActionTest, IntervalActionsClampAtTheirEndAndFinishOnce) {
    Node* n = node();
    int calls = 0;
    n->runAction(Sequence::create({MoveTo::create(0.1f, {100, 50}), Call::create([&](Node*) { ++calls; })}));
    // Ten times the length of the move, so a second call or a drift past the end would show.
    seconds(1);
    EXPECT_EQ(n->position(), Vec2(100, 50));  // exactly the end, no overshoot past it
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->runningActionCount(), 0);
}

TEST_F(ActionTest, ZeroDelayThenCallRunsOnTheNextFrame) {
    Node* n = node();
    long calledIn = -1;
    runInFrame(n, Sequence::create(
                      {Delay::create(0), Call::create([&](Node*) { calledIn = Director::frameCount(); })}));
    const long startFrame = Director::frameCount();
    // A delay of zero still does not run in the frame that started it.
    EXPECT_EQ(calledIn, -1);
    frames(1);
    EXPECT_EQ(calledIn, startFrame + 1);
}

// After one frame the move should be at about 6.67. It would be at 0 if it waited for the next
// frame, and at 16.67 if it got the whole step.
TEST_F(ActionTest, SequenceCarriesTheOvershootIntoTheNextAction) {
    Node* n = node();
    n->runAction(Sequence::create({Delay::create(0.01f), MoveBy::create(0.1f, {100, 0})}));
    frames(1);
    // The delay used 0.01 s of the 1/60 s step; the move got the remaining 0.00667 s.
    EXPECT_NEAR(n->position().x, 100 * (kFrame - 0.01) / 0.1, 0.01);
}

TEST_F(ActionTest, CallReceivesTheTargetAsSender) {
    Node* n = node();
    Node* sender = nullptr;
    n->runAction(Call::create([&](Node* s) { sender = s; }));
    frames(1);
    EXPECT_EQ(sender, n);
}

TEST_F(ActionTest, SpawnRunsTogetherAndEndsWithTheLongest) {
    Node* n = node();
    bool after = false;
    n->runAction(
        Sequence::create({Spawn::create({MoveBy::create(0.5f, {50, 0}), ScaleTo::create(1.0f, 2.0f)}),
                          Call::create([&](Node*) { after = true; })}));
    seconds(0.5);
    EXPECT_FLOAT_EQ(n->position().x, 50);
    // Halfway through the one-second scale from 1 to 2. The shorter move is already done, but the
    // sequence waits for both.
    EXPECT_NEAR(n->scaleX(), 1.5f, 1e-3f);
    EXPECT_FALSE(after);
    seconds(0.5);
    EXPECT_FLOAT_EQ(n->scaleX(), 2.0f);
    EXPECT_TRUE(after);
}

TEST_F(ActionTest, RepeatRunsNTimesAndRepeatForeverKeepsGoing) {
    Node* a = node();
    Node* b = node();
    a->runAction(Repeat::create(MoveBy::create(0.5f, {10, 0}), 3));
    b->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.25f, {10, 0}), MoveBy::create(0.25f, {-10, 0})})));
    seconds(1.25);
    // Two full runs give 20 and half of the third gives 5.
    EXPECT_NEAR(a->position().x, 25, 1e-3);
    seconds(5);
    EXPECT_NEAR(a->position().x, 30, 1e-3);
    EXPECT_EQ(a->runningActionCount(), 0);
    EXPECT_NEAR(b->position().x, 10, 1e-3);  // 12.5 back-and-forth runs in 6.25 s
    EXPECT_EQ(b->runningActionCount(), 1);
}

// An instant action takes no time, so repeating it without a limit inside one step would never
// return. One run per frame is the rule that prevents this.
TEST_F(ActionTest, RepeatForeverOfAnInstantActionRunsOncePerFrame) {
    Node* n = node();
    int calls = 0;
    n->runAction(RepeatForever::create(Call::create([&](Node*) { ++calls; })));
    frames(10);
    EXPECT_EQ(calls, 10);
}

TEST_F(ActionTest, ActionsOfANodeOutsideTheRunningSceneWait) {
    // No parent holds the node yet, so the test keeps its own reference.
    Ref<Node> n = Node::create();
    n->runAction(MoveBy::create(0.5f, {100, 0}));
    seconds(1);
    EXPECT_FLOAT_EQ(n->position().x, 0);
    EXPECT_EQ(n->runningActionCount(), 1);
    scene->addChild(n.get());
    seconds(0.25);
    // Half of the 0.5 s move. The second spent outside the scene did not count, or the move would
    // be over.
    EXPECT_NEAR(n->position().x, 50, 0.5);
}

TEST_F(ActionTest, StopOneStopAllAndCount) {
    Node* n = node();
    Action* move = n->runAction(MoveBy::create(1, {100, 0}));
    Action* fade = n->runAction(FadeOut::create(1));
    fade->setTag(7);
    n->runAction(ScaleTo::create(1, 3));
    EXPECT_EQ(n->runningActionCount(), 3);
    EXPECT_EQ(n->actionByTag(7), fade);
    frames(30);
    n->stopAction(move);
    EXPECT_EQ(n->runningActionCount(), 2);
    // Taken after the stop, so any later change would come from the stopped move.
    const float x = n->position().x;
    n->stopActionByTag(7);
    EXPECT_EQ(n->runningActionCount(), 1);
    frames(10);
    EXPECT_FLOAT_EQ(n->position().x, x);  // the stopped move no longer moves it
    n->stopAllActions();
    EXPECT_EQ(n->runningActionCount(), 0);
}

TEST_F(ActionTest, StoppingAllActionsFromACallEndsTheSequence) {
    Node* n = node();
    bool ran = false;
    // Both calls are instant and would run in the same step, so the sequence has to notice the
    // stop between them.
    n->runAction(Sequence::create(
        {Call::create([](Node* s) { s->stopAllActions(); }), Call::create([&](Node*) { ran = true; })}));
    frames(3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(n->runningActionCount(), 0);
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutAndReleasesIt) {
    bool gone = false;
    Watched* w = Watched::create(&gone);
    scene->addChild(w);
    w->runAction(Sequence::create({Delay::create(0.1f), RemoveSelf::create()}));
    seconds(0.5);
    EXPECT_TRUE(gone);
    EXPECT_EQ(scene->childCount(), 0);
}

// Tearing down a layer whose many nodes run actions releases every node at once and leaves
// the actions of the nodes that stay running as before, found by tag and stepping on.
TEST_F(ActionTest, TearingDownManyNodesKeepsTheOthersRunning) {
    constexpr int kDoomed = 300;
    // The trailing parentheses set all flags to false. A std::vector<bool> would not do, since it
    // packs bits and has no bool to point to.
    std::unique_ptr<bool[]> gone(new bool[kDoomed]());
    std::vector<Node*> stay;
    Layer* doomed = Layer::create();
    scene->addChild(doomed);
    // Interleaved in the action list: nodes that go, nodes that stay.
    for (int i = 0; i < kDoomed; ++i) {
        Watched* w = Watched::create(&gone[size_t(i)]);
        doomed->addChild(w);
        w->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
        w->runAction(FadeOut::create(5));
        // Every tenth turn adds a node that stays, 30 in all.
        if (i % 10 == 0) {
            Node* n = node();
            n->runAction(MoveBy::create(1, {60, 0}))->setTag(9);
            stay.push_back(n);
        }
    }
    frames(2);
    // 300 * 2 + 30 = 630 actions before the teardown, and 30 after it.
    EXPECT_EQ(ActionManager::count(), kDoomed * 2 + int(stay.size()));
    // True asks for cleanup, which stops the actions of the whole subtree; otherwise they would
    // keep the nodes alive.
    doomed->removeFromParent(true);
    frames(1);
    for (int i = 0; i < kDoomed; ++i) EXPECT_TRUE(gone[size_t(i)]) << i;
    EXPECT_EQ(ActionManager::count(), int(stay.size()));
    for (Node* n : stay) {
        EXPECT_EQ(n->runningActionCount(), 1);
        EXPECT_NE(n->actionByTag(9), nullptr);
    }
    // The first and the last node that stay sit near both ends of the action list, where a slip in
    // removing entries would show.
    const float first = stay.front()->position().x, last = stay.back()->position().x;
    frames(6);
    EXPECT_GT(stay.front()->position().x, first);
    EXPECT_GT(stay.back()->position().x, last);
}

TEST_F(ActionTest, JumpHopsAndLands) {
    Node* n = node();
    // Two hops in one second take 0.5 s each, so the first peaks at 0.25 s with a quarter of the
    // distance covered.
    n->runAction(JumpBy::create(1.0f, {100, 0}, 50, 2));
    seconds(0.25);  // top of the first hop
    EXPECT_NEAR(n->position().y, 50, 0.5);
    EXPECT_NEAR(n->position().x, 25, 0.5);
    seconds(0.25);  // between hops
    EXPECT_NEAR(n->position().y, 0, 0.5);
    seconds(0.5);
    EXPECT_NEAR(n->position().x, 100, 1e-3);
    EXPECT_NEAR(n->position().y, 0, 1e-3);

    Node* m = node();
    m->setPosition(10, 10);
    m->runAction(JumpTo::create(0.5f, {40, 10}, 20, 1));
    seconds(1);
    // The target is absolute and the landing exact, even from a start other than the origin.
    EXPECT_EQ(m->position(), Vec2(40, 10));
}

TEST_F(ActionTest, ScaleRotateFadeShowHidePlace) {
    Node* n = node();
    n->setScale(2);
    // Multiplies the current scale of 2: by 1.5 to get 3 across, and by 0.5 to get 1 upward.
    n->runAction(ScaleBy::create(0.5f, 1.5f, 0.5f));
    n->runAction(RotateBy::create(0.5f, 90, 0));  // the x-axis angle only: a flip
    n->setOpacity(0);
    n->runAction(FadeTo::create(0.5f, 200));
    seconds(0.5);
    EXPECT_FLOAT_EQ(n->scaleX(), 3);
    EXPECT_FLOAT_EQ(n->scaleY(), 1);
    EXPECT_FLOAT_EQ(n->rotationSkewX(), 90);
    EXPECT_FLOAT_EQ(n->rotationSkewY(), 0);
    EXPECT_EQ(n->opacity(), 200);

    // The two angles start apart, at 90 and 0, and both have to arrive at 45. Hide and Place take
    // no time and follow once the fade is over.
    n->runAction(Sequence::create(
        {RotateTo::create(0.25f, 45), FadeOut::create(0.25f), Hide::create(), Place::create({7, 8})}));
    seconds(1);
    EXPECT_FLOAT_EQ(n->rotation(), 45);
    EXPECT_FLOAT_EQ(n->rotationSkewY(), 45);
    EXPECT_EQ(n->opacity(), 0);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->position(), Vec2(7, 8));
    n->runAction(Sequence::create({Show::create(), FadeIn::create(0.1f)}));
    seconds(0.5);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->opacity(), 255);
}

TEST_F(ActionTest, EasedMoveFollowsItsCurve) {
    Node* n = node();
    n->runAction(Ease::backOut(MoveTo::create(1.0f, {100, 0})));
    seconds(0.5);
    // The usual back-out curve with its constant 1.70158 gives 1 + 0.25 * (1.70158 - 2.70158 *
    // 0.5) = 1.0877 at half time.
    EXPECT_NEAR(n->position().x, 108.77f, 0.05f);  // back-out overshoots the end halfway
    seconds(0.5);
    EXPECT_FLOAT_EQ(n->position().x, 100);
}

TEST_F(ActionTest, ProgressActionsDriveAProgressBar) {
    auto* tex = Texture::fromPixels(10, 2, std::vector<uint8_t>(80, 255));
    ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(tex));
    scene->addChild(bar);
    bar->runAction(ProgressTo::create(1.0f, 100));
    seconds(0.5);
    EXPECT_NEAR(bar->percentage(), 50, 0.5);
    seconds(0.5);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    // Starts from 80 although the bar stands at 100, and may run downward.
    bar->runAction(ProgressFromTo::create(0.5f, 80, 20));
    seconds(0.5);
    EXPECT_FLOAT_EQ(bar->percentage(), 20);
}

// The counterpart of removal with cleanup: the node leaves the scene but lives on until its last
// action is stopped.
TEST_F(ActionTest, ARunningActionKeepsItsTargetAlive) {
    bool gone = false;
    Watched* w = Watched::create(&gone);
    scene->addChild(w);
    w->runAction(MoveBy::create(10, {1, 0}));
    w->removeFromParent(false);  // no cleanup: the action still holds it
    frames(2);
    EXPECT_FALSE(gone);
    w->stopAllActions();
    // The release is checked a frame later, so it need not happen inside the stop call.
    frames(1);
    EXPECT_TRUE(gone);
}

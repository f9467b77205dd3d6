/*
 * Drives Director one frame at a time through the EngineTest fixture and checks how scenes are
 * swapped, stacked, drawn and reported. A request such as replaceScene or pushScene takes effect
 * inside a later frame, so the tests make the request, call frames(n) and then look at the running
 * scene, the timers or the draw list. Destruction is observed through bool flags that destructors
 * set, and the order of work within a frame through callbacks that append to one shared list.
 */
#include "EngineTest.h"

using namespace eng;

namespace {
// A content layer with a class name, as game screens have.
class SceneFirst : public Layer {};
class SceneSecond : public Layer {};

// The layer is the scene's single child, so a caller can fetch it again with children().front().
template <class L>
Scene* makeScene() {
    Scene* s = Scene::create();
    auto* layer = make<L>();
    layer->init();
    layer->setTag(1);
    s->addChild(layer);
    return s;
}

// The flag is false while the scene lives and true once it is destroyed. The destructor writes
// through the pointer, so the bool must outlive the scene.
class WatchedScene : public Scene {
  public:
    explicit WatchedScene(bool* gone) : gone_(gone) { *gone_ = false; }
    ~WatchedScene() override { *gone_ = true; }

  private:
    bool* gone_;
};
}  // namespace

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, EveryTransitionReplacesAfterItsDurationAndBlocksInput) {
    // The durations differ on purpose of the step count: 0.5 s is 30 steps, 0.75 s is 45 and 0.2 s
    // is 12.
    const Transition kinds[] = {
        Transition::fade(0.5f),        Transition::slideInTop(0.5f),    Transition::slideInBottom(0.75f),
        Transition::slideInLeft(0.5f), Transition::slideInRight(0.5f),  Transition::moveInLeft(0.5f),
        Transition::moveInTop(0.5f),   Transition::tilesTopRight(0.5f), Transition::tilesBottomLeft(0.5f),
        Transition::fade(0.2f)};
    for (const Transition& t : kinds) {
        SCOPED_TRACE(Transition::name(t.kind));
        bool oldGone = false;
        auto* old = make<WatchedScene>(&oldGone);
        // Replaces whatever the previous round left running, so each kind starts from a watched
        // scene with no transition under way.
        Director::replaceScene(old);
        frames(1);
        ASSERT_EQ(Director::runningScene(), old);
        // A listener in the incoming scene counts what gets through.
        Scene* next = makeScene<SceneSecond>();
        int touches = 0;
        auto* l = TouchListener::create();
        l->onBegan = [&](Touch&) { return ++touches, true; };
        EventDispatcher::addTouchListener(l, next->children().front());
        Director::replaceScene(next, t);
        EXPECT_EQ(Director::runningScene(), old);  // not before step 4 of the next frame
        frames(1);
        EXPECT_TRUE(Director::isInTransition());
        EXPECT_TRUE(next->isRunning());  // the incoming scene entered at once
        EXPECT_TRUE(old->isRunning());
        // Adding 0.5 before the cut rounds to the nearest step, so a float duration a hair under
        // its written value loses none. The frame that starts the transition is not counted: for
        // 0.5 s the loop below runs 29 frames and the single frame after it is the 30th.
        const int steps = int(t.duration * 60 + 0.5);
        for (int i = 1; i < steps; ++i) {
            // A fresh id for each step makes every pair a separate tap, so one refused touch can't
            // hide the next.
            EventDispatcher::queueTouch(Touch::Phase::Began, i, {10, 10});
            EventDispatcher::queueTouch(Touch::Phase::Ended, i, {10, 10});
            frames(1);
            ASSERT_TRUE(Director::isInTransition()) << "ended early at step " << i;
        }
        EXPECT_EQ(touches, 0);
        EXPECT_FALSE(oldGone);
        frames(1);
        EXPECT_FALSE(Director::isInTransition());
        EXPECT_EQ(Director::runningScene(), next);
        EXPECT_TRUE(oldGone);  // the outgoing scene left and was released
        // dispatchTouch delivers without waiting for a frame. The same listener now hears the
        // touch, which shows that the zero above came from the transition and not from a listener
        // that could not be reached.
        EventDispatcher::dispatchTouch(Touch::Phase::Began, 99, {10, 10});
        EXPECT_EQ(touches, 1);
        EventDispatcher::dispatchTouch(Touch::Phase::Ended, 99, {10, 10});
    }
}

TEST_F(DirectorTest, SceneEventsNameTheContentLayerAndTheTransition) {
    // Drops whatever SetUp recorded, so that ev[0] belongs to the first request below.
    EventStream::clearRecorded();
    Director::replaceScene(makeScene<SceneFirst>(), Transition::slideInRight(0.5f));
    Director::replaceScene(makeScene<SceneSecond>(), Transition::tilesBottomLeft(0.2f));
    Director::pushScene(makeScene<SceneFirst>());
    // No frame has run since the three requests, yet three events are expected: they are recorded
    // when the request is made, not when the switch happens.
    const auto ev = EventStream::recorded("scene");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0]["name"], "SceneFirst");
    EXPECT_EQ(ev[0]["transition"], "slide-in-right");
    // 0.5 is exact as a float, so it can't reveal a widening error; 0.2 further down can.
    EXPECT_EQ(ev[0]["duration"], 0.5);
    EXPECT_EQ(ev[1]["transition"], "tiles-bottom-left");
    EXPECT_EQ(ev[1]["duration"], 0.2);  // reported as written, not as the float's double
    EXPECT_EQ(ev[2]["transition"], "push");
}

TEST_F(DirectorTest, TransitionDrawsBothScenesThenOnlyTheNewOne) {
    // 4 x 4 pixels of 4 bytes make the 64 bytes.
    auto* tex = Texture::fromPixels(4, 4, std::vector<uint8_t>(64, 255));
    scene->addChild(Sprite::createWithTexture(tex));
    Scene* next = Scene::create();
    next->addChild(Sprite::createWithTexture(tex));
    Director::replaceScene(next, Transition::slideInLeft(0.5f));
    frames(16);  // the switch at step 4 of the first frame, then 15 steps: halfway
    const DrawList& list = Director::drawList();
    // Both scenes are drawn into a target of their own, one sprite in each, and the two targets
    // are then put on the screen.
    EXPECT_EQ(list.count<BeginTarget>(), 2u);
    EXPECT_EQ(list.count<TexturedQuad>(), 2u);
    ASSERT_EQ(list.count<DrawTarget>(), 2u);
    // The incoming scene is drawn last, so it is the final command. It starts a full 1024 to the
    // left, and at 15 of 30 steps half of that remains: -512.
    const auto& incoming = std::get<DrawTarget>(list.commands().back());
    EXPECT_NEAR(incoming.offset.x, -512, 1);  // halfway in from the left
    // These 15 steps complete the 30. The new scene is then drawn directly, with no targets.
    frames(15);
    EXPECT_EQ(Director::drawList().count<BeginTarget>(), 0u);
    EXPECT_EQ(Director::drawList().count<TexturedQuad>(), 1u);
}

TEST_F(DirectorTest, TiledFadeSweepsTowardItsCorner) {
    Director::replaceScene(Scene::create(), Transition::tilesTopRight(1.0f));
    // One frame for the switch and 30 of the 60 steps.
    frames(31);
    const DrawList& list = Director::drawList();
    ASSERT_EQ(list.count<DrawTiles>(), 1u);
    const DrawTiles* tiles = nullptr;
    for (const auto& c : list.commands())
        if (auto* t = std::get_if<DrawTiles>(&c)) tiles = t;
    ASSERT_NE(tiles, nullptr);
    // Halfway: the bottom-left tiles are gone, the top-right ones still fully there.
    bool bottomLeftLeft = false;
    // Starts at 0 so that a missing top-right tile fails the check instead of passing unnoticed.
    float topRight = 0;
    // A tile that has faded out is absent from the list, so the bottom-left one is looked for by
    // its origin. The top-right one is matched with a pixel of slack at its outer edges.
    for (const Tile& t : tiles->tiles) {
        if (t.rect.origin.x == 0 && t.rect.origin.y == 0) bottomLeftLeft = true;
        if (t.rect.maxX() >= 1023 && t.rect.maxY() >= 767) topRight = t.opacity;
    }
    EXPECT_FALSE(bottomLeftLeft);
    EXPECT_FLOAT_EQ(topRight, 1.0f);
}

TEST_F(DirectorTest, ReplaceWithoutTransitionHappensAtStepFourAndStopsTheOldScene) {
    int oldTimer = 0;
    scene->schedule([&](float) { ++oldTimer; }, 0, "t");
    Scene* next = Scene::create();
    int nextTimer = 0;
    next->schedule([&](float) { ++nextTimer; }, 0, "t");
    Director::replaceScene(next);
    frames(1);  // step 3 still ran the old scene's timer; step 4 switched
    EXPECT_EQ(oldTimer, 1);
    EXPECT_EQ(nextTimer, 0);
    EXPECT_EQ(Director::runningScene(), next);
    // The new scene's timer runs in both frames while the old one's count stays at 1.
    frames(2);
    EXPECT_EQ(oldTimer, 1);
    EXPECT_EQ(nextTimer, 2);
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowPausedAndPopBringsItBack) {
    int below = 0;
    scene->schedule([&](float) { ++below; }, 0, "t");
    Scene* first = scene;
    Director::pushScene(Scene::create());
    frames(1);
    EXPECT_EQ(Director::sceneStackSize(), 2);
    frames(10);
    EXPECT_EQ(below, 1);  // only the frame before the push took effect
    EXPECT_FALSE(first->isRunning());
    Director::popScene();
    // The pop also takes effect after this frame's timers, so the count stays at 1 here and the
    // next five frames bring it to 6.
    frames(1);
    EXPECT_EQ(Director::runningScene(), first);
    frames(5);
    EXPECT_EQ(below, 6);
    const auto ev = EventStream::recorded("scene");
    EXPECT_EQ(ev.back()["transition"], "pop");
}

TEST_F(DirectorTest, FrameOrderTasksThenInputThenTimersThenSwitchThenRelease) {
    std::vector<std::string> order;
    Layer* l = Layer::create();
    scene->addChild(l);
    auto* kl = KeyListener::create();
    kl->onReleased = [&](int) { order.push_back("input"); };
    EventDispatcher::addKeyListener(kl, l);
    scene->scheduleOnce([&](float) { order.push_back("timer"); }, 0, "t");
    l->runAction(Call::create([&](Node*) { order.push_back("action"); }));
    bool gone = false;
    // Nothing keeps this node, so the frame's release step destroys it. Entering::onEnter reads
    // the flag to tell whether that happened before the switch.
    Watched::create(&gone);
    struct Entering : Scene {
        std::vector<std::string>* order;
        bool* gone;
        void onEnter() override {
            Scene::onEnter();
            order->push_back(*gone ? "switch-after-release" : "switch");
        }
    };
    auto* next = make<Entering>();
    next->order = &order;
    next->gone = &gone;
    Director::replaceScene(next);
    // The key is queued before the task is posted, yet the task must run first: the frame's own
    // order decides, not the order of the calls.
    EventDispatcher::queueKey(kKeyBack, false);
    MainQueue::post([&] { order.push_back("task"); });
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "input", "timer", "action", "switch"}));
    EXPECT_TRUE(gone);
}

TEST_F(DirectorTest, StoppedFrameLoopOnlyMovesTheClock) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0, "t");
    Director::stopFrameLoop();
    // The task and the timer raise the same counter. Neither runs while the loop is stopped, but
    // the task stays queued, so the first frame after the restart adds 1 for each and gives 2.
    MainQueue::post([&] { ++ticks; });
    frames(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_NEAR(Clock::now(), 10 * kFrame, 1e-9);
    Director::startFrameLoop();
    frames(1);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, EndAndFrameInterval) {
    EXPECT_FALSE(Director::hasEnded());
    Director::setFrameInterval(1.0 / 60);
    EXPECT_DOUBLE_EQ(Director::frameInterval(), 1.0 / 60);
    // No frame runs between this call and the check, so hasEnded must answer at once.
    Director::end();
    EXPECT_TRUE(Director::hasEnded());
}

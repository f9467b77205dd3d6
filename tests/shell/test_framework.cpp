// The scene framework helper on two small scenes built the way every game scene is: a factory
// through SceneFramework::wrap, listeners through listen, a back button and the back key through
// navigate, an opening through after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellHarness.h"
#include "app/SceneFramework.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ImageButton.h"

using eng::Json;

class FrameTestB;

class FrameTestA : public eng::Layer {
  public:
    static eng::Scene* scene() { return SceneFramework::wrap<FrameTestA>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        frozen = false;
        nextScene = 0;
        eng::Node* image = eng::Node::create();
        image->setContentSize({120, 120});
        buttonBack = eng::ImageButton::create(image, nullptr, nullptr,
                                              [this](eng::Node* sender) { ButtonBackCallback(sender); });
        buttonBack->setPosition(80, 690);
        menu = eng::ButtonGroup::create({buttonBack});
        menu->setPosition(0, 0);
        addChild(menu, 1);
        SceneFramework::listen(this);
        playOpening();
        return true;
    }
    virtual bool touchBegan(eng::Touch&) {
        ++touches;
        return !frozen;
    }
    virtual void touchMoved(eng::Touch&) {}
    virtual void touchEnded(eng::Touch&) {}
    virtual void keyReleased(int code) {
        if (SceneFramework::isBackKey(code)) ButtonBackCallback(buttonBack);
    }
    virtual void ButtonBackCallback(eng::Node*) {
        if (frozen) return;
        SceneFramework::navigate(this, 1);
    }
    void playOpening() {
        frozen = true;
        SceneFramework::after(this, 0.5f, [this] { afterOpening(); });
    }
    void afterOpening() { frozen = false; }
    void playClosing() {
        frozen = true;
        closingSawTarget = nextScene;
        afterClosing();
    }
    void afterClosing();
    void unfreeze() { frozen = false; }

    eng::ButtonGroup* menu = nullptr;
    eng::ImageButton* buttonBack = nullptr;
    bool frozen = false;
    int32_t nextScene = 0;
    int32_t closingSawTarget = -1;
    int touches = 0;
};

class FrameTestB : public eng::Layer {
  public:
    static eng::Scene* scene() { return SceneFramework::wrap<FrameTestB>(); }
};

void FrameTestA::afterClosing() {
    stopAllActions();
    NuvikAudio::stopAllEffects();
    if (nextScene == 1) eng::Director::replaceScene(FrameTestB::scene(), eng::Transition::slideInLeft(0.5f));
}

class FailingScene : public eng::Layer {
  public:
    bool init() override { return false; }
};

namespace {

class FrameworkTest : public testing::Test {
  protected:
    void SetUp() override {
        h.start("http://127.0.0.1:9/");
        eng::Director::replaceScene(FrameTestA::scene());
        h.frames(1);
        a = h.layer<FrameTestA>();
        ASSERT_NE(a, nullptr);
        eng::EventStream::clearRecorded();
    }
    ShellHarness h{"framework"};
    FrameTestA* a = nullptr;
};

}  // namespace

TEST_F(FrameworkTest, FactoryWrapsOneSetUpInstanceWithTagOne) {
    eng::Scene* s = FrameTestA::scene();
    ASSERT_EQ(s->childCount(), 1);
    auto* layer = dynamic_cast<FrameTestA*>(s->children()[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->tag(), SceneFramework::kSceneTag);
    EXPECT_EQ(layer->tag(), 1);
    EXPECT_TRUE(layer->frozen) << "set-up ends in the opening";
    // Every visit is a fresh instance.
    eng::Scene* again = FrameTestA::scene();
    EXPECT_NE(again->childByTag(1), layer);

    // Only the engine layer's own set-up can fail: one log line and an empty scene to run.
    eng::Scene* failed = SceneFramework::wrap<FailingScene>();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->childCount(), 0);
    EXPECT_TRUE(eng::Log::contains("FailingScene: set-up failed"));
}

TEST_F(FrameworkTest, OpeningFreezesUntilItsDelayThenTouchesAreClaimedAndSwallowed) {
    // A listener under the scene's layer sees exactly the touches the scene does not claim.
    int below = 0;
    eng::Node* under = eng::Node::create();
    eng::TouchListener* l = eng::TouchListener::create();
    l->onBegan = [&](eng::Touch&) {
        ++below;
        return true;
    };
    eng::EventDispatcher::addTouchListener(l, under);
    eng::Director::runningScene()->addChild(under, -1);

    EXPECT_TRUE(a->frozen);
    eng::EventDispatcher::dispatchTouch(eng::Touch::Phase::Began, 1, {500, 300});
    eng::EventDispatcher::dispatchTouch(eng::Touch::Phase::Ended, 1, {500, 300});
    EXPECT_EQ(a->touches, 1);
    EXPECT_EQ(below, 1);

    h.advance(0.5);
    EXPECT_FALSE(a->frozen);
    eng::EventDispatcher::dispatchTouch(eng::Touch::Phase::Began, 2, {500, 300});
    eng::EventDispatcher::dispatchTouch(eng::Touch::Phase::Ended, 2, {500, 300});
    EXPECT_EQ(a->touches, 2);
    EXPECT_EQ(below, 1) << "a claimed touch is swallowed";
}

// The back key during the gated opening does nothing; afterwards it leads exactly where the
// button leads, in the press order: target set before the closing, the touch sound after the
// closing stopped every effect.
TEST_F(FrameworkTest, BackKeyAndButtonNavigateInThePressOrder) {
    eng::EventDispatcher::dispatchKey(eng::kKeyBack, true);
    eng::EventDispatcher::dispatchKey(eng::kKeyBack, false);
    h.frames(1);
    EXPECT_EQ(a->nextScene, 0);
    EXPECT_TRUE(ShellHarness::events("scene").empty());

    h.advance(0.5);
    ASSERT_FALSE(a->frozen);
    const int looping = NuvikAudio::playEffect("sfx/touch", 1.0f, true, false);
    ASSERT_GE(looping, 0);
    eng::EventStream::clearRecorded();
    eng::EventDispatcher::dispatchKey(eng::kKeyBack, true);
    eng::EventDispatcher::dispatchKey(eng::kKeyBack, false);
    EXPECT_EQ(a->closingSawTarget, 1);
    EXPECT_TRUE(a->frozen);

    std::vector<std::string> order;
    for (const Json& e : eng::EventStream::recorded()) {
        if (e["ev"] == "sound" && (e["op"] == "stop" || e["op"] == "play"))
            order.push_back(e["op"].get<std::string>() + (e["id"] == looping ? " old" : " touch"));
        if (e["ev"] == "scene") order.push_back("scene " + e["name"].get<std::string>());
    }
    // The replacement is requested inside afterClosing; the touch sound comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"stop old", "scene FrameTestB", "play touch"}));
    const auto scenes = ShellHarness::events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["transition"], "slide-in-left");
    EXPECT_NEAR(scenes[0]["duration"].get<double>(), 0.5, 1e-6);

    // Pressing the button itself gives the same.
    h.advance(1.0);
    eng::Director::replaceScene(FrameTestA::scene());
    h.frames(1);
    FrameTestA* second = h.layer<FrameTestA>();
    ASSERT_NE(second, nullptr);
    // The first instance left with nextScene 1 and a touch count; the new one starts afresh.
    EXPECT_EQ(second->nextScene, 0);
    EXPECT_EQ(second->touches, 0);
    EXPECT_TRUE(second->frozen);
    h.advance(0.5);
    eng::EventStream::clearRecorded();
    second->buttonBack->activate();
    const auto viaButton = ShellHarness::events("scene");
    ASSERT_EQ(viaButton.size(), 1u);
    EXPECT_EQ(viaButton[0]["name"], "FrameTestB");
    EXPECT_EQ(viaButton[0]["transition"], "slide-in-left");
}

TEST_F(FrameworkTest, ListenersGoAwayWithTheScene) {
    const int touchBefore = eng::EventDispatcher::touchListenerCount();
    const int keysBefore = eng::EventDispatcher::keyListenerCount();
    EXPECT_GE(keysBefore, 1);
    h.advance(0.5);
    a->ButtonBackCallback(a->buttonBack);
    h.advance(1.0);  // the transition ends and the old scene is released
    ASSERT_NE(h.layer<FrameTestB>(), nullptr);
    EXPECT_LT(eng::EventDispatcher::touchListenerCount(), touchBefore);
    EXPECT_EQ(eng::EventDispatcher::keyListenerCount(), keysBefore - 1);
}

/*
 * Gives engine tests a fixture that wipes the engine's static state, sets up the view and a first
 * scene, and then lets the test advance time by hand. The wipe runs both before and after a test,
 * so a test may also call SetUp and TearDown itself to restart between table rows. Nothing moves
 * until frames() or seconds() is called.
 */
#pragma once
// A clean engine for each test: every static holder reset, a running scene at the design
// resolution, and frames of exactly 1/60 s.
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/core/Engine.h"
#include "engine/core/PictureDecoder.h"
#include "engine/core/TextureBudget.h"

class EngineTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        resetAll();
        eng::Log::setEchoToStderr(false);
        eng::EventStream::startRecording();
        eng::View::setWindowSize({1024, 768});
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ShowAll);
        scene = eng::Scene::create();
        eng::Director::runFirstScene(scene);
    }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        eng::Director::reset();
        eng::TextureCache::reset();
        eng::TextureBudget::reset();
        eng::PictureDecoder::stop();
        eng::SpriteFrameCache::reset();
        eng::View::reset();
        eng::MainQueue::reset();
        eng::Clock::reset();
        eng::EventStream::reset();
        eng::AssetPaths::reset();
        eng::Log::clear();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::frame(kFrame);
    }
    // Rounds to whole frames: 0.6 s gives 36.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    eng::Scene* scene = nullptr;
};

// A node that reports its own destruction.
class Watched : public eng::Node {
  public:
    // The flag must outlive the node, because the destructor writes to it.
    explicit Watched(bool* gone) : gone_(gone) { *gone_ = false; }
    ~Watched() override { *gone_ = true; }
    static Watched* create(bool* gone) { return eng::make<Watched>(gone); }

  private:
    bool* gone_;
};

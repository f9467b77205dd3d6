#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "ShellHarness.h"
#include "app/CreativeWrapperListener.h"
#include "app/SceneSplash.h"
#include "app/Words.h"
#include "engine/core/View.h"
#include "engine/platform/Files.h"

using eng::Json;

// The three window shapes: wider than 4:3 letterboxes at exactly the design size, 4:3 fits with
// the first policy, narrower keeps its smaller width.
TEST(App, StartUpSizesForThreeWindowShapes) {
    struct Case {
        eng::Size window;
        eng::Size winSize;
        eng::Vec2 relative;
        eng::View::Policy policy;
    };
    const std::vector<Case> cases = {
        {{1920, 1080}, {1024, 768}, {0, 0}, eng::View::Policy::ShowAll},
        {{2048, 1536}, {1024, 768}, {0, 0}, eng::View::Policy::FixedHeight},
        {{1280, 1024}, {960, 768}, {-32, 0}, eng::View::Policy::FixedHeight},
        {{1024, 768}, {1024, 768}, {0, 0}, eng::View::Policy::FixedHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        eng::View::reset();
        GlobalVar::reset();
        eng::View::setWindowSize(c.window);
        KipraApp::setUpView();
        EXPECT_FLOAT_EQ(GlobalVar::winSize.width, c.winSize.width);
        EXPECT_FLOAT_EQ(GlobalVar::winSize.height, c.winSize.height);
        EXPECT_FLOAT_EQ(GlobalVar::relativeSize.x, c.relative.x);
        EXPECT_FLOAT_EQ(GlobalVar::relativeSize.y, c.relative.y);
        EXPECT_EQ(eng::View::policy(), c.policy);
        EXPECT_EQ(eng::View::designResolution(), eng::Size(1024, 768));
        EXPECT_STREQ(eng::View::title(), "Kipra Bendera");
        EXPECT_FLOAT_EQ(static_cast<float>(eng::Director::frameInterval()), 1.0f / 60.0f);
    }
    eng::View::reset();
}

// The window's title is a word of the run's language (the built word catalogues).
TEST(App, TheWindowTitleIsInTheRunsLanguage) {
    eng::Files::setAssetRoot(buildpaths::assetDir);
    const std::pair<int, const char*> cases[] = {{0, "Kipra Bendera"}, {1, "Kipra Flags"}};
    for (const auto& [language, title] : cases) {
        eng::View::reset();
        GlobalVar::reset();
        Words::reset();
        GlobalVar::language = language;
        KipraApp::setUpView();
        EXPECT_STREQ(eng::View::title(), title) << language;
    }
    eng::View::reset();
    GlobalVar::reset();
    Words::reset();
    eng::Files::reset();
}

TEST(App, StartUpRunsTheSplashFirstWithoutTransition) {
    ShellHarness h("start");
    h.start("http://127.0.0.1:9/", {1280, 1024});
    EXPECT_NE(h.layer<SceneSplash>(), nullptr);
    const auto scenes = ShellHarness::events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "SceneSplash");
    EXPECT_EQ(scenes[0]["transition"], "none");
    EXPECT_EQ(GlobalVar::winSize, eng::Size(960, 768));
    EXPECT_TRUE(eng::Log::contains("application created"));
    const eng::SurfaceAttributes a = h.app().surfaceAttributes();
    EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
    // The protected store is keyed: it reads and writes without the start-up ordering fault.
    EXPECT_NO_THROW(NuvikUserData::SaveIntData("probe", 3));
    EXPECT_EQ(NuvikUserData::LoadIntData("probe", 0), 3);
}

namespace {

std::vector<std::string> soundOps() {
    std::vector<std::string> ops;
    for (const Json& e : eng::EventStream::recorded("sound")) {
        const std::string op = e["op"];
        if (op == "pause" || op == "resume")
            ops.push_back(op + (e.value("music", false) ? " music" : " effect"));
    }
    return ops;
}

}  // namespace

// Background pauses effects and music; foreground honours the stored switches.
TEST(App, ForegroundHonoursTheSwitches) {
    ShellHarness h("life");
    h.start("http://127.0.0.1:9/");
    NuvikAudio::playMainTheme();
    const int effect = NuvikAudio::playEffect("sfx/touch", 1.0f, true, false);
    ASSERT_GE(effect, 0);
    ASSERT_TRUE(NuvikAudio::isBackgroundMusicPlaying());

    struct Case {
        bool music, effects;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {true, true, {"pause effect", "pause music", "resume effect", "resume music"}},
        {false, true, {"pause effect", "pause music", "resume effect"}},
        {true, false, {"pause effect", "pause music", "resume music"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " effects " << c.effects);
        // Everything playing again, then the switches as stored (the players keep what they have).
        NuvikAudio::resumeAllEffects();
        NuvikAudio::resumeBackgroundMusic();
        eng::SettingsStore::setBool("MUSIC", c.music);
        eng::SettingsStore::setBool("EFFECT", c.effects);
        eng::EventStream::clearRecorded();
        h.app().onBackground();
        EXPECT_FALSE(eng::Director::isFrameLoopRunning());
        h.app().onForeground();
        EXPECT_TRUE(eng::Director::isFrameLoopRunning());
        EXPECT_EQ(soundOps(), c.expected);
    }
}

// The two pairs differ: with music switched off, coming back from the background keeps the music
// paused, while the host's resume plays it again; the host's pause leaves music that does not
// play alone.
TEST(App, HostResumeIgnoresTheSwitchesAndHostPauseOnlyPausesPlayingMusic) {
    ShellHarness h("host");
    h.start("http://127.0.0.1:9/");
    NuvikAudio::playMainTheme();
    ASSERT_TRUE(NuvikAudio::isBackgroundMusicPlaying());
    const int music = NuvikAudio::getBGMID();
    eng::SettingsStore::setBool("MUSIC", false);  // as the menu's music button stores it

    eng::EventStream::clearRecorded();
    h.app().onBackground();
    h.app().onForeground();
    EXPECT_EQ(soundOps(), (std::vector<std::string>{"pause music"}));
    EXPECT_TRUE(eng::Audio::player().isPaused(music));

    eng::EventStream::clearRecorded();
    CreativeWrapperListener::onAppResumed();
    EXPECT_TRUE(eng::Director::isFrameLoopRunning());
    EXPECT_EQ(soundOps(), (std::vector<std::string>{"resume music"}));
    EXPECT_FALSE(eng::Audio::player().isPaused(music));

    eng::EventStream::clearRecorded();
    CreativeWrapperListener::onAppPaused();
    EXPECT_FALSE(eng::Director::isFrameLoopRunning());
    EXPECT_EQ(soundOps(), (std::vector<std::string>{"pause music"}));
    CreativeWrapperListener::onAppResumed();

    // No music playing: the host's pause does not touch it.
    NuvikAudio::stopBackgroundMusic();
    ASSERT_FALSE(NuvikAudio::isBackgroundMusicPlaying());
    eng::EventStream::clearRecorded();
    CreativeWrapperListener::onAppPaused();
    EXPECT_TRUE(soundOps().empty());
    CreativeWrapperListener::onAppResumed();
    EXPECT_TRUE(eng::Director::isFrameLoopRunning());
}

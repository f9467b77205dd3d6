// The farewell scene on the headless backend: the wave, the voice, silent music and the end of
// the app 2.0 s after the scene starts whatever the player does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ParentsSupport.h"
#include "SceneHarness.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "menus/SceneBye.h"
#include "menus/SceneMenu.h"

using eng::Rect;
using eng::Vec2;

namespace {

// Which of the sheet's four poses the character shows: 1, 2 top row, 3, 4 bottom row.
int poseOf(const eng::Sprite* s) {
    const Rect r = s->textureRect();
    if (r.size.width != 330 || r.size.height != 350) return 0;
    return 1 + int(r.origin.x / 330) + 2 * int(r.origin.y / 350);
}

class ByeTest : public testing::Test {
  protected:
    SceneBye* startBye() {
        h.reset();
        h = std::make_unique<SceneHarness>("bye");
        return bye = h->start<SceneBye>(&SceneBye::scene);
    }
    std::unique_ptr<SceneHarness> h;
    SceneBye* bye = nullptr;
};

TEST_F(ByeTest, ShowsTheCharacterOnItsFirstPoseAndReportsTheScreen) {
    startBye();
    ASSERT_NE(bye, nullptr);
    EXPECT_EQ(bye->tag(), 1);
    const auto host = SceneHarness::events("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0]["method"], "logScreen");
    EXPECT_EQ(host[0]["args"], eng::Json::array({"SceneBye"}));
    EXPECT_EQ(pictureOf(bye->backdrop), "BackdropMenu.png");
    EXPECT_EQ(bye->backdrop->position(), Vec2(512, 384));
    ASSERT_NE(bye->byeSheet, nullptr);
    EXPECT_EQ(bye->byeSheet->width(), 660);
    EXPECT_EQ(bye->byeSheet->height(), 700);
    EXPECT_EQ(bye->chara->texture(), bye->byeSheet);
    EXPECT_EQ(bye->chara->position(), Vec2(512, 384));
    EXPECT_EQ(bye->chara->scaleX(), 0);
    EXPECT_EQ(poseOf(bye->chara), 1);
    EXPECT_EQ(bye->chara->contentSize(), eng::Size(330, 350));
}

// Grows in 0.5 s, then waves through the four poses twice, 0.1 s each, and stays on the last.
TEST_F(ByeTest, WavesThroughTheFourPosesTwiceAndStopsOnTheLast) {
    startBye();
    h->until(0.52);
    EXPECT_NEAR(bye->chara->scaleX(), 1.0, 1e-3);
    struct Step {
        double at;
        int pose;
    };
    const std::vector<Step> steps = {{0.55, 1}, {0.65, 2}, {0.75, 3}, {0.85, 4},
                                     {0.95, 1}, {1.05, 2}, {1.15, 3}, {1.25, 4}};
    for (const Step& s : steps) {
        h->until(s.at);
        EXPECT_EQ(poseOf(bye->chara), s.pose) << "at " << s.at;
    }
    h->until(1.9);
    EXPECT_EQ(poseOf(bye->chara), 4);
}

TEST_F(ByeTest, MusicIsSilentAndTheFarewellVoicePlays) {
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "theme playing before" : "theme stopped before");
        h.reset();
        h = std::make_unique<SceneHarness>("bye_music");
        if (musicOn) NuvikAudio::playMainTheme();
        ASSERT_EQ(NuvikAudio::isBackgroundMusicPlaying(), musicOn);
        bye = h->start<SceneBye>(&SceneBye::scene);
        EXPECT_FALSE(NuvikAudio::isBackgroundMusicPlaying());
        EXPECT_EQ(SceneHarness::played().size(), 1u);
        EXPECT_EQ(SceneHarness::timesHeard("bye"), 1);
        EXPECT_TRUE(SceneHarness::played(true).empty());
    }
}

// Taps and back keys are taken and change nothing: the app ends 2.0 s after the start.
TEST_F(ByeTest, EndsTheApp2SecondsAfterItStartsWhateverIsTapped) {
    struct Case {
        const char* what;
        bool taps, keys;
    };
    for (const Case& c : std::vector<Case>{{"left alone", false, false},
                                           {"tapped", true, false},
                                           {"back key", false, true},
                                           {"both", true, true}}) {
        SCOPED_TRACE(c.what);
        startBye();
        SceneHarness::clearEvents();
        // An end that comes too early stops the clock: the loop must not wait for 1.9 s then.
        while (h->since() < 1.9 && !eng::Director::hasEnded()) {
            if (c.taps) h->tap(512, 384);
            if (c.keys) h->backKey();
            h->frames(3);
        }
        EXPECT_FALSE(eng::Director::hasEnded());
        h->until(1.98);
        EXPECT_FALSE(eng::Director::hasEnded());
        h->until(2.05);
        EXPECT_TRUE(eng::Director::hasEnded());
        EXPECT_TRUE(sceneChanges().empty()) << "the farewell never hands over to another scene";
        EXPECT_TRUE(SceneHarness::played().empty()) << "no touch sound, nothing else played";
    }
}

// From the menu: back opens the exit panel, its later button opens the farewell at once.
TEST_F(ByeTest, TheMenusLaterButtonLeadsHereAndTheAppEnds) {
    h = std::make_unique<SceneHarness>("bye_menu");
    SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
    h->until(2.0);
    h->backKey();
    h->advance(2.0);
    ASSERT_TRUE(menu->buttonNantiSaja->isVisible());
    SceneHarness::clearEvents();
    h->tap(centre(menu->buttonNantiSaja));
    const auto changes = sceneChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "SceneBye");
    EXPECT_EQ(changes[0].transition, "none");
    const double start = eng::EventStream::time();
    h->frames(1);
    ASSERT_NE(SceneHarness::layer<SceneBye>(), nullptr);
    while (!eng::Director::hasEnded() && eng::EventStream::time() - start < 3.0) h->frames(1);
    EXPECT_TRUE(eng::Director::hasEnded());
    EXPECT_NEAR(eng::EventStream::time() - start, 2.0, 2 * SceneHarness::kFrame);
}

}  // namespace

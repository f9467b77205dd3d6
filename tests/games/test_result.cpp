// The result scene: stars and their timings, the high score, and where it leads.
#include <cmath>

#include "GamesTest.h"
#include "app/GlobalVar.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/ParticleEmitter.h"
#include "engine/core/Sprite.h"
#include "engine/platform/SettingsStore.h"
#include "games/SceneResult.h"
#include "learning/CustomVar.h"

namespace {

// Everything the scene reads is set before it starts: the stored best, then the game, score and
// stars in GlobalVar. r belongs to the run started last, so it is read only until h is reset.
class ResultTest : public GamesTest {
  protected:
    // A storedBest of -1 leaves the setting unwritten, which is not the same as storing 0. Game 1
    // has its own key, and every other number writes the second key.
    SceneResult* startResult(int game, int score, int stars, int storedBest = -1) {
        makeHarness("result");
        if (storedBest >= 0)
            eng::SettingsStore::setInt(game == 1 ? "HighTebakGambar" : "HighTebakCepat", storedBest);
        GlobalVar::resultsGame = game;
        GlobalVar::resultsScore = score;
        GlobalVar::resultsStar = stars;
        // Starts from false so that the leaving test can tell that a restart turned it true and
        // going home did not.
        CustomVar::bAni = false;
        r = h->start<SceneResult>(&SceneResult::scene);
        return r;
    }
    // When (seconds after the scene's start) a sound was first started, or -1.
    double heardAt(const std::string& name) const {
        // Events stand in the order they were recorded, so the first match is the first start. A
        // name is looked for both as an effect and as an Indonesian voice, and the scene's start
        // time is taken off.
        for (const eng::Json& e : SceneHarness::events("sound"))
            if (e["op"] == "play" &&
                (e["path"] == "sfx/" + name + ".ogg" || e["path"] == "sfx/voices_id/" + name + ".ogg"))
                return e["t"].get<double>() - h->t0();
        return -1;
    }
    // Looks at direct children only. The cast gives null for other nodes, so each emitter adds 1
    // and the rest add 0.
    int bursts() const {
        int n = 0;
        for (eng::Node* child : r->children()) n += dynamic_cast<eng::ParticleEmitter*>(child) != nullptr;
        return n;
    }
    SceneResult* r = nullptr;
};

TEST_F(ResultTest, StarsComeInTurnWithTheirChimesThenTheVoiceAndTheButtons) {
    struct Case {
        int stars;
        double star1, star3, star2, voice;  // -1: not at all
    };
    // The sprites appear in the order star1, star3, star2. The voice waits for the last star: with
    // two stars they come at 1.5 and 2.25 and the voice at 2.85, with none it comes at 0.5.
    const Case cases[] = {
        {0, -1, -1, -1, 0.5},
        {1, 1.5, -1, -1, 2.15},
        {2, 1.5, 2.25, -1, 2.85},
        {3, 1.5, 2.25, 2.95, 3.55},
    };
    // The scene moves in whole frames, so a sound may land up to one frame off its time. The tiny
    // extra absorbs floating-point rounding.
    const double frame = SceneHarness::kFrame + 1e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        startResult(2, 40, c.stars);
        // Checked before time is moved on, so the applause has to come with the start, and a
        // result without stars gets none.
        EXPECT_EQ(SceneHarness::heard("applause"), c.stars > 0);
        h->until(c.voice - 0.1);
        EXPECT_EQ(r->buttonHome->scaleX(), 0);
        // By 4.5 even the three-star run, whose voice comes at 3.55, has finished moving, so
        // scales and places can be compared exactly.
        h->until(4.5);
        const double got[3] = {heardAt("star1"), heardAt("star3"), heardAt("star2")};
        const double want[3] = {c.star1, c.star3, c.star2};
        eng::Sprite* sprites[3] = {r->star1, r->star3, r->star2};
        for (int k = 0; k < 3; ++k) {
            if (want[k] < 0) {
                EXPECT_EQ(got[k], -1) << k;
                EXPECT_EQ(sprites[k]->scaleX(), 0) << k;
            } else {
                EXPECT_NEAR(got[k], want[k], frame) << k << " at " << got[k];
                EXPECT_EQ(sprites[k]->scaleX(), 1) << k;
            }
        }
        EXPECT_EQ(bursts(), c.stars);
        EXPECT_NEAR(heardAt("result" + std::to_string(c.stars)), c.voice, frame);
        EXPECT_EQ(r->buttonHome->scaleX(), 1);
        EXPECT_EQ(r->buttonRestart->scaleX(), 1);
        EXPECT_FALSE(r->frozen);
        EXPECT_EQ(r->dimCover->opacity(), 175);
        expectAt(r->panelExit, {518, 421});
        expectAt(r->scoreBox, {643, 463});
        expectAt(r->starBar, {510, 665});
        EXPECT_EQ(r->labelScore->scaleY(), 1);
        // Ends this run before the next row makes its harness, so that the old clean-up cannot
        // follow the new set-up.
        h.reset();
    }
}

TEST_F(ResultTest, TheButtonsComeOneAfterTheOtherAfterTheVoice) {
    startResult(1, 0, 0);
    // Without stars the voice comes at 0.5. Home starts to grow between 0.74 and 0.8, restart
    // between 0.8 and 1.05. Both are still growing when seen, hence "greater than 0" and not 1.
    h->until(0.74);
    EXPECT_EQ(r->buttonHome->scaleX(), 0);
    h->until(0.8);
    EXPECT_GT(r->buttonHome->scaleX(), 0);
    EXPECT_EQ(r->buttonRestart->scaleX(), 0);
    h->until(1.05);
    EXPECT_GT(r->buttonRestart->scaleX(), 0);
}

TEST_F(ResultTest, TheBestIsWrittenOnlyWhenBeatenAndTheLabelShowsTheOldOne) {
    struct Case {
        int game;
        int stored;  // -1: never stored
        int score;
        int after;
        const char* best;
    };
    // An equal score does not beat the best: 50 against 50 writes nothing. A best never stored
    // counts as 0, so a score of 0 leaves it unstored while 30 is written and the label still
    // shows 0.
    const Case cases[] = {
        {2, -1, 30, 30, "0"},  {2, 50, 50, 50, "50"}, {2, 50, 40, 50, "50"},
        {2, 50, 70, 70, "50"}, {1, -1, 0, 0, "0"},    {1, 100, 250, 250, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.game) + " " + std::to_string(c.stored) + " " + std::to_string(c.score));
        makeHarness("result");
        const char* key = c.game == 1 ? "HighTebakGambar" : "HighTebakCepat";
        const char* other = c.game == 1 ? "HighTebakCepat" : "HighTebakGambar";
        if (c.stored >= 0) eng::SettingsStore::setInt(key, c.stored);
        GlobalVar::resultsGame = c.game;
        GlobalVar::resultsScore = c.score;
        GlobalVar::resultsStar = 1;
        r = h->start<SceneResult>(&SceneResult::scene);
        // The default of -1 tells a missing key from a stored one, and a missing key is compared
        // as 0.
        EXPECT_EQ(eng::SettingsStore::getInt(key, -1) == -1 ? 0 : eng::SettingsStore::getInt(key, 0),
                  c.after);
        int writes = 0;
        for (const eng::Json& e : SceneHarness::events("setting")) writes += e["key"] == key;
        // Counts the scene's own write: 50 beaten by 70 gives 1, 50 met by 40 gives 0. Writing the
        // old value again would fail here too.
        EXPECT_EQ(writes, c.after != (c.stored < 0 ? 0 : c.stored) ? 1 : 0);
        EXPECT_FALSE(eng::SettingsStore::has(other));
        EXPECT_EQ(r->labelBest->text(), c.best);
        EXPECT_EQ(r->labelScore->text(), std::to_string(c.score));
        EXPECT_EQ(picture(r->gameIcon),
                  c.game == 1 ? "gfx/ButtonTebakGambar2.png" : "gfx/ButtonTebakCepat2.png");
        h.reset();
    }
}

TEST_F(ResultTest, AnUnknownGameShowsOnlyTheScore) {
    // Game 0 is neither of the two games. No best is passed, because startResult would store it
    // and the check for no setting events would then fail.
    startResult(0, 12, 1);
    EXPECT_EQ(r->labelScore->text(), "12");
    EXPECT_EQ(r->labelBest->text(), "600");
    EXPECT_EQ(picture(r->gameIcon), "");
    EXPECT_TRUE(SceneHarness::events("setting").empty());
}

TEST_F(ResultTest, HomeAndRestartLeadToTheirScenesAndEveryLeaveAsksForAnAd) {
    struct Case {
        int game;
        const char* how;
        const char* scene;
        const char* transition;
        double after;  // from the press
        bool bAni;
        bool gameTheme;
    };
    // An after of 0 means the scene changes with the press itself. The back key leads where
    // restart does, even when pressed before the buttons have appeared.
    const Case cases[] = {
        {1, "home", "SceneMenu", "slide-in-left", 0, false, false},
        {2, "home", "SceneMenu", "slide-in-left", 0, false, false},
        {1, "restart", "SceneGameTebakGambar", "none", 1.16, true, true},
        {2, "restart", "SceneTebakCepat", "none", 1.16, true, true},
        {1, "key", "SceneGameTebakGambar", "none", 1.16, true, true},
        {2, "key early", "SceneTebakCepat", "none", 1.16, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.game));
        startResult(c.game, 10, 3);
        const std::string how = c.how;
        h->until(how == "key early" ? 0.3 : 4.5);
        // Drops what the scene did before the press, so the sounds, scenes and ad requests below
        // come from leaving.
        SceneHarness::clearEvents();
        const double pressed = h->since();
        if (how == "home") h->tap(centre(r->buttonHome));
        if (how == "restart") h->tap(centre(r->buttonRestart));
        // A prefix test, true for both "key" and "key early".
        if (how.rfind("key", 0) == 0) h->backKey();
        EXPECT_TRUE(SceneHarness::heard("touch"));
        if (c.after > 0) {
            EXPECT_TRUE(scenes().empty());
            // Looks 0.05 s before and after the due time, so at 1.11 and 1.21 for 1.16. At the
            // first look the panel has left its resting height of 421, but neither the scene nor
            // the ad has been asked for.
            h->until(pressed + c.after - 0.05);
            EXPECT_TRUE(scenes().empty()) << "the exit animation runs first";
            EXPECT_GT(r->panelExit->position().y, 421);
            EXPECT_EQ(count("showInterstitialAds"), 0);
            h->until(pressed + c.after + 0.05);
        }
        const auto sc = scenes();
        // Must stop the test when no scene came, since sc[0] is read next.
        ASSERT_EQ(sc.size(), 1u);
        EXPECT_EQ(sc[0]["name"], c.scene);
        EXPECT_EQ(sc[0]["transition"], c.transition);
        EXPECT_EQ(count("showInterstitialAds"), 1);
        EXPECT_EQ(CustomVar::bAni, c.bAni);
        if (c.gameTheme)
            EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/gameplay.ogg"});
        else
            EXPECT_TRUE(SceneHarness::played(true).empty());
        h.reset();
    }
}

}  // namespace

// The game chooser: its opening, its three ways out, the music and the games' entry flag.
#include "GamesTest.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "games/ScenePilihPermainan.h"
#include "learning/CustomVar.h"
#include "services/NuvikAudio.h"

namespace {

class ChooserTest : public GamesTest {
  protected:
    // Builds a new harness before starting the scene, since h must exist first; c then points at
    // the scene of the latest call.
    ScenePilihPermainan* startChooser() {
        makeHarness("chooser");
        c = h->start<ScenePilihPermainan>(&ScenePilihPermainan::scene);
        return c;
    }
    ScenePilihPermainan* c = nullptr;
};

TEST_F(ChooserTest, OpeningDropsTheTitleAndPopsTheButtonsInTurn) {
    startChooser();
    EXPECT_EQ(SceneHarness::hostMethods().front(), "logScreen");
    EXPECT_EQ(count("showInterstitialAds"), 1);
    EXPECT_TRUE(SceneHarness::heard("title_pilih_bermain"));
    EXPECT_TRUE(c->frozen);
    // The title starts 300 units above its resting place at y 649 and has landed by 1.05 s.
    EXPECT_EQ(c->title->position(), eng::Vec2(513, 949));
    EXPECT_EQ(c->backdrop->position(), eng::Vec2(512, 384));
    EXPECT_EQ(picture(c->backdrop), "gfx/BackdropPilihPermainan.png");

    // Each button waits for its own delay before it grows.
    h->until(0.49);
    // The times sit either side of each start: back begins between 0.49 and 0.69 s, the quiz
    // button by 0.79 s, the memory button later still.
    for (eng::Node* b : {c->buttonBack, c->buttonTebakCepat, c->buttonTebakGambar}) EXPECT_EQ(b->scaleX(), 0);
    h->until(0.69);
    EXPECT_GT(c->buttonBack->scaleX(), 0);
    EXPECT_EQ(c->buttonTebakCepat->scaleX(), 0);
    h->until(0.79);
    EXPECT_GT(c->buttonTebakCepat->scaleX(), 0);
    EXPECT_EQ(c->buttonTebakGambar->scaleX(), 0);
    h->until(1.05);
    EXPECT_EQ(c->title->position(), eng::Vec2(513, 649));
    // Input stays frozen until the last button has finished, somewhere between 1.45 and 1.55 s.
    h->until(1.45);
    EXPECT_TRUE(c->frozen);
    h->until(1.55);
    EXPECT_FALSE(c->frozen);
    for (eng::Node* b : {c->buttonBack, c->buttonTebakCepat, c->buttonTebakGambar}) EXPECT_EQ(b->scaleX(), 1);
    EXPECT_EQ(c->buttonBack->position(), eng::Vec2(70, 700));
    EXPECT_EQ(c->buttonTebakCepat->position(), eng::Vec2(300, 393));
    EXPECT_EQ(c->buttonTebakGambar->position(), eng::Vec2(750, 393));
}

// One way out: how picks the input to send, the rest is what must follow from it. The back button
// and the back key share one expected result.
struct Way {
    const char* how;
    const char* scene;
    const char* transition;
    bool gameTheme;
};

TEST_F(ChooserTest, EveryWayOutLeadsWhereItShouldAtOnceEvenDuringTheOpening) {
    const Way ways[] = {
        {"quiz", "SceneTebakCepat", "tiles-top-right", true},
        {"memory", "SceneGameTebakGambar", "tiles-top-right", true},
        {"back", "SceneMenu", "slide-in-left", false},
        {"key", "SceneMenu", "slide-in-left", false},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.how);
        startChooser();
        // Set by hand so that the check for false below proves that leaving clears it.
        CustomVar::bAni = true;
        // 0.9 s: every button is still growing.
        h->until(0.9);
        ASSERT_LT(c->buttonTebakGambar->scaleX(), 1);
        // Drops what the opening logged, so the scene, sound and music checks below see only what
        // the way out caused.
        SceneHarness::clearEvents();
        // As a std::string, == compares the text; on two const char* it would compare addresses.
        const std::string how = w.how;
        if (how == "quiz") h->tap(centre(c->buttonTebakCepat));
        if (how == "memory") h->tap(centre(c->buttonTebakGambar));
        if (how == "back") h->tap(centre(c->buttonBack));
        if (how == "key") h->backKey();
        const auto sc = scenes();
        // Stops here on a wrong count, because sc[0] is read next; a second scene change from one
        // input would fail too.
        ASSERT_EQ(sc.size(), 1u);
        EXPECT_EQ(sc[0]["name"], w.scene);
        EXPECT_EQ(sc[0]["transition"], w.transition);
        EXPECT_DOUBLE_EQ(sc[0]["duration"].get<double>(), 0.5);
        EXPECT_FALSE(CustomVar::bAni);
        // The touch is heard over the transition: it starts after the closing stopped the effects.
        const auto sounds = SceneHarness::events("sound");
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back()["op"], "play");
        EXPECT_EQ(sounds.back()["path"], "sfx/touch.ogg");
        EXPECT_EQ(sounds.front()["op"], "stop") << "the title voice was cut first";
        const auto music = SceneHarness::played(true);
        if (w.gameTheme)
            EXPECT_EQ(music, std::vector<std::string>{"sfx/gameplay.ogg"});
        else
            EXPECT_TRUE(music.empty()) << "the menu keeps whatever music runs";
        // make_unique builds the next harness before the assignment destroys the old one, so
        // without this reset two would exist at once.
        h.reset();
    }
}

}  // namespace

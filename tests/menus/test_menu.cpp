#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "NodeProbes.h"
#include "SceneHarness.h"
#include "ServicePages.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/core/ToggleButton.h"
#include "learning/ScenePilihBenua.h"
#include "menus/SceneMenu.h"

using eng::Json;
using eng::Vec2;

namespace {

eng::Scene* probeGate() {
    return standInScene("ScenePersetujuan");
}
eng::Scene* probeGames() {
    return standInScene("ScenePilihPermainan");
}
eng::Scene* probeBye() {
    return standInScene("SceneBye");
}

class MenuTest : public testing::Test {
  protected:
    SceneMenu* startMenu(uint32_t seed = 1) {
        h.reset();  // the old run's clean-up must not follow the new run's set-up
        h = std::make_unique<SceneHarness>("menu", seed);
        if (withPages) servicepages::configureAll();
        return menu = h->start<SceneMenu>(&SceneMenu::scene);
    }
    std::unique_ptr<SceneHarness> h;
    SceneMenu* menu = nullptr;
    bool withPages = true;  // the sticker shop and the store configured
};

TEST_F(MenuTest, BuildsTheScreenWithThePanelHiddenAboveIt) {
    startMenu();
    ASSERT_NE(menu, nullptr);
    // The harness finds the content layer by this tag under the running scene.
    EXPECT_EQ(menu->tag(), 1);
    // Set-up reports the screen, then takes the banner away.
    const auto host = SceneHarness::events("host");
    ASSERT_GE(host.size(), 2u);
    EXPECT_EQ(host[0]["method"], "logScreen");
    EXPECT_EQ(host[0]["args"], Json::array({"SceneMenu"}));
    EXPECT_EQ(host[1]["method"], "hideBanner");
    struct Case {
        eng::Node* node;
        const char* picture;
        Vec2 at;
        int z;
    };
    // The parts of the exit panel wait above the 768-unit screen, 650 higher than where they come
    // to rest: the panel at 1034 goes to 384 and its title at 1250 to 600.
    const std::vector<Case> cases = {
        {menu->backdrop, "BackdropMenu.png", {512, 384}, 0},
        {menu->chara, "CharaKipraBendera.png", {305, 294}, 0},
        {menu->panelExit, "PanelExit.png", {512, 1034}, 3},
        {menu->textReview, "TextKirimReview.png", {512, 1034}, 3},
        {menu->exitTitle, "TitleKipraBendera.png", {512, 1250}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureOf(c.node), c.picture);
        EXPECT_EQ(c.node->position(), c.at) << c.picture;
        EXPECT_EQ(c.node->localZOrder(), c.z) << c.picture;
    }
    EXPECT_EQ(pictureOf(menu->title), "TitleKipraBendera.png");
    EXPECT_EQ(menu->dimCover->opacity(), 0);
    EXPECT_EQ(menu->dimCover->localZOrder(), 3);
    EXPECT_EQ(menu->dimCover->contentSize(), eng::Size(1024, 768));

    struct ButtonCase {
        eng::ImageButton* button;
        const char* picture;
        Vec2 at;
        eng::ButtonGroup* group;
    };
    // The group matters as much as the place. The exit buttons have a group of their own, so the
    // menu's group can be disabled while they go on working.
    const std::vector<ButtonCase> buttons = {
        {menu->buttonBelajar, "ButtonBelajar1.png", {565, 140}, menu->menu},
        {menu->buttonBermain, "ButtonBermain1.png", {813, 140}, menu->menu},
        {menu->buttonSettings, "ButtonSettings1.png", {869, 50}, menu->menu},
        {menu->buttonSticker, "ButtonSticker1.png", {960, 705}, menu->menu},
        {menu->buttonClose, "ButtonClose1.png", {860, 1270}, menu->exitMenu},
        {menu->buttonNantiSaja, "ButtonNantiSaja1.png", {399, 900}, menu->exitMenu},
        {menu->buttonReview, "ButtonReview1.png", {625, 900}, menu->exitMenu},
    };
    for (const ButtonCase& b : buttons) {
        EXPECT_EQ(buttonPicture(b.button), b.picture);
        EXPECT_EQ(b.button->position(), b.at) << b.picture;
        EXPECT_EQ(b.button->parent(), b.group) << b.picture;
    }
    // The music switch is kept out of the table because its picture belongs to the item selected
    // in it.
    EXPECT_EQ(menu->buttonMusic->position(), Vec2(969, 50));
    EXPECT_EQ(menu->buttonMusic->parent(), menu->menu);
    EXPECT_EQ(menu->menu->localZOrder(), 1);
    EXPECT_EQ(menu->exitMenu->localZOrder(), 3);
    // The casts give the list a single element type, without which the loop over mixed node
    // classes would not compile.
    for (eng::Node* n :
         {static_cast<eng::Node*>(menu->panelExit), static_cast<eng::Node*>(menu->textReview),
          static_cast<eng::Node*>(menu->exitTitle), static_cast<eng::Node*>(menu->buttonClose),
          static_cast<eng::Node*>(menu->buttonReview), static_cast<eng::Node*>(menu->buttonNantiSaja)})
        EXPECT_FALSE(n->isVisible());

    // The two big buttons stand on their bottom edge and start flat.
    for (eng::ImageButton* b : {menu->buttonBelajar, menu->buttonBermain}) {
        EXPECT_EQ(b->anchor(), Vec2(0.5f, 0));
        EXPECT_EQ(b->scaleY(), 0);
    }
    // The title refuses taps until its first voice is over, while the character takes them from
    // the start, even though the opening still holds frozen at true.
    EXPECT_FALSE(menu->titleReady);
    EXPECT_TRUE(menu->charaReady);
    EXPECT_EQ(menu->nextScene, 0);
    EXPECT_TRUE(menu->frozen);
}

// The advertisement mark sits fully inside the top-right corner of the sticker and review buttons.
TEST_F(MenuTest, BadgesSitInTheTopRightCornerOfTheirButtons) {
    startMenu();
    // Waits out the opening of 1.5 s. The review button is still parked above the screen, which
    // does no harm because its box is only compared with that of its own badge.
    h->advance(2.0);
    for (eng::ImageButton* b : {menu->buttonSticker, menu->buttonReview}) {
        eng::Sprite* badge = nullptr;
        // The badge has no member to reach it by, so it is recognised among the button's children
        // by its picture.
        for (eng::Node* c : b->children())
            if (pictureOf(c) == "AdColor.png") badge = static_cast<eng::Sprite*>(c);
        ASSERT_NE(badge, nullptr) << buttonPicture(b);
        EXPECT_FLOAT_EQ(badge->scaleX(), 0.75f);
        const eng::Rect outer = b->worldBoundingBox();
        const eng::Rect mark = badge->worldBoundingBox();
        // A box's origin is its lower left corner, so origin plus size gives the upper right one.
        // That corner must agree within half a unit, and the badge's left and bottom edges must
        // lie inside the button.
        EXPECT_NEAR(mark.origin.x + mark.size.width, outer.origin.x + outer.size.width, 0.5f);
        EXPECT_NEAR(mark.origin.y + mark.size.height, outer.origin.y + outer.size.height, 0.5f);
        EXPECT_GT(mark.origin.x, outer.origin.x);
        EXPECT_GT(mark.origin.y, outer.origin.y);
    }
}

TEST_F(MenuTest, OpeningBringsTheButtonsAndTitleInAndEndsAfterOneAndAHalfSeconds) {
    startMenu();
    h->until(0.55);
    EXPECT_EQ(menu->buttonMusic->scaleX(), 0) << "music waits 0.7 s";
    EXPECT_EQ(menu->buttonBelajar->scaleY(), 0) << "learn waits 0.8 s";
    h->until(1.45);
    EXPECT_TRUE(menu->frozen);
    EXPECT_GT(menu->buttonBermain->scaleY(), 0.3f);
    h->until(1.31);
    EXPECT_NEAR(menu->buttonBelajar->scaleY(), 0.75f, 0.01f) << "learn has sprung up at 1.3 s";
    h->until(1.55);
    EXPECT_FALSE(menu->frozen);
    EXPECT_FLOAT_EQ(menu->buttonMusic->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(menu->buttonSettings->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(menu->buttonBelajar->scaleX(), 1.0f);
    // The title arrived at its place, give or take its drift.
    EXPECT_NEAR(menu->title->position().y, 630, 31);
    // Idle: the learn button squashes toward 0.65 and springs back, again and again.
    float lowest = 1;
    // The lowest value over 240 frames is kept, since no single frame is known to fall on the
    // bottom of the squash. The limit of 0.67 leaves room for frames that step over the exact
    // 0.65.
    for (int i = 0; i < 240; ++i) {
        h->frames(1);
        lowest = std::min(lowest, menu->buttonBelajar->scaleY());
    }
    EXPECT_LT(lowest, 0.67f);
    // An action still running after that time shows that the squash repeats instead of ending.
    EXPECT_GT(menu->buttonBelajar->runningActionCount(), 0);
}

// The title drifts for ever, and each round of drift brings it back to where it started.
TEST_F(MenuTest, TitleDriftAddsUpToNothing) {
    startMenu();
    h->until(1.6);
    const Vec2 p0 = menu->title->position();
    // One round lasts 7.55 s, so two readings that far apart must agree wherever in the round the
    // first one fell.
    h->advance(7.55);
    EXPECT_NEAR(menu->title->position().x, p0.x, 0.5f);
    EXPECT_NEAR(menu->title->position().y, p0.y, 0.5f);
}

// The fly-in and the drift add up: each round of drift starts and ends at (512, 630), where the
// title flies to, and sweeps x from 482 to 582 and y from 600 to 630 around it.
TEST_F(MenuTest, TitleOrbitsAroundWhereItFliesTo) {
    startMenu();
    constexpr double kRound = 7.55;
    // The rounds are counted from the start of the scene and end at 7.55 s and 15.1 s, so the
    // drift must run from the beginning, alongside the fly-in, and not after it.
    for (int round = 1; round <= 2; ++round) {
        h->until(round * kRound);
        EXPECT_NEAR(menu->title->position().x, 512, 0.5f) << "round " << round;
        EXPECT_NEAR(menu->title->position().y, 630, 0.5f) << "round " << round;
    }
    // The extremes start far outside the screen, so the first frame of the third round replaces
    // all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    while (h->since() < 3 * kRound) {
        h->frames(1);
        const Vec2 p = menu->title->position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The sweep is lopsided: from 512 the title goes 30 to the left but 70 to the right, and from
    // 630 it goes 30 down and not up.
    EXPECT_NEAR(minX, 482, 0.5f);
    EXPECT_NEAR(maxX, 582, 0.5f);
    EXPECT_NEAR(minY, 600, 0.5f);
    EXPECT_NEAR(maxY, 630, 0.5f);
}

// The title is tappable only after its first pop and voice: 7.25 s with voices 2 and 3, 7.75 s
// with voice 1. Seeds are tried until both kinds of voice were seen.
TEST_F(MenuTest, TitleTapAcceptedOnlyAfterItsVoice) {
    bool sawLong = false, sawShort = false;
    // The loop ends as soon as both waiting times were seen. Should one never come, it stops after
    // seed 39 and the checks behind it fail.
    for (uint32_t seed = 1; seed < 40 && !(sawLong && sawShort); ++seed) {
        startMenu(seed);
        h->until(0.45);
        EXPECT_FALSE(SceneHarness::heard("title"));
        h->until(0.55);
        EXPECT_TRUE(SceneHarness::heard("title")) << "the pop starts at 0.5 s";
        h->until(3.05);
        int voice = 0;
        // Finds out which voice this seed chose, because the ready time depends on it. A 0 means
        // that none was heard, and the test must stop there.
        for (int n = 1; n <= 3; ++n)
            if (SceneHarness::heard("title_sub" + std::to_string(n))) voice = n;
        ASSERT_NE(voice, 0) << "one of the three voices plays at 3.0 s";
        EXPECT_TRUE(NuvikAudio::isBackgroundMusicPlaying()) << "the main theme starts with the voice";
        (voice == 1 ? sawLong : sawShort) = true;
        const double ready = voice == 1 ? 7.75 : 7.25;

        h->until(ready - 0.1);
        EXPECT_FALSE(menu->titleReady);
        // The first pop has already put a title sound into the record; left there, it would make
        // the early tap look accepted.
        SceneHarness::clearEvents();
        h->tap(centre(menu->title));
        EXPECT_FALSE(SceneHarness::heard("title")) << "seed " << seed;

        h->until(ready + 0.05);
        EXPECT_TRUE(menu->titleReady) << "seed " << seed;
        // The title keeps drifting, so its centre is taken afresh for each tap.
        h->tap(centre(menu->title));
        EXPECT_TRUE(SceneHarness::heard("title")) << "seed " << seed;
        // An accepted tap takes the readiness away again, just as at the opening.
        EXPECT_FALSE(menu->titleReady);
    }
    EXPECT_TRUE(sawLong);
    EXPECT_TRUE(sawShort);
}

TEST_F(MenuTest, CharacterJumpsAtOnceAndOnlyOnceAtATime) {
    startMenu();
    // Two frames in, the opening is still running, so the jump shows that the character is not
    // held back by frozen.
    h->frames(2);
    const Vec2 home = menu->chara->position();
    h->tap(home);
    EXPECT_FALSE(menu->charaReady);
    EXPECT_EQ(SceneHarness::played().size(), 1u);
    EXPECT_TRUE(SceneHarness::heard("kipra_menu"));
    h->advance(0.375);
    EXPECT_GT(menu->chara->position().y, home.y + 40) << "half way up the 50-unit jump";
    h->tap(home);
    EXPECT_EQ(SceneHarness::timesHeard("kipra_menu"), 1) << "a tap during the jump is ignored";
    h->advance(0.7);
    EXPECT_TRUE(menu->charaReady);
    // The character must land where it took off, or repeated jumps would carry it away from its
    // place.
    EXPECT_NEAR(menu->chara->position().y, home.y, 0.01f);
    h->tap(home);
    EXPECT_EQ(SceneHarness::timesHeard("kipra_menu"), 2);
}

TEST_F(MenuTest, BackKeyOpensTheExitPanelAndBackClosesItOnlyOnceItHasArrived) {
    startMenu();
    h->until(2.0);
    SceneHarness::clearEvents();
    h->backKey();
    // The menu's group is switched off at once, while the panel is still on its way in.
    EXPECT_FALSE(menu->menu->isEnabled());
    EXPECT_TRUE(menu->panelExit->isVisible());
    EXPECT_TRUE(SceneHarness::wasPlayed("sfx/touch.ogg"));

    // Back while the close button still moves in does nothing.
    h->advance(1.0);
    // Running actions on the close button serve as the sign that the panel is still arriving.
    // Without this check the ignored key press would prove nothing.
    ASSERT_GT(menu->buttonClose->runningActionCount(), 0);
    h->backKey();
    // By now the button has arrived. If the second press had been taken as a close, the panel
    // would not be resting at its shown places below.
    h->advance(0.85);
    ASSERT_EQ(menu->buttonClose->runningActionCount(), 0);
    EXPECT_TRUE(menu->panelExit->isVisible());
    EXPECT_FALSE(menu->menu->isEnabled());
    struct Place {
        eng::Node* node;
        Vec2 at;
    };
    const std::vector<Place> shown = {{menu->panelExit, {512, 384}},    {menu->textReview, {512, 384}},
                                      {menu->exitTitle, {512, 600}},    {menu->buttonNantiSaja, {399, 250}},
                                      {menu->buttonReview, {625, 250}}, {menu->buttonClose, {860, 620}}};
    for (const Place& p : shown) {
        EXPECT_NEAR(p.node->position().x, p.at.x, 0.01f);
        EXPECT_NEAR(p.node->position().y, p.at.y, 0.01f);
    }
    EXPECT_EQ(menu->dimCover->opacity(), 200);

    // Fully shown: the back key is the close button.
    SceneHarness::clearEvents();
    h->backKey();
    EXPECT_TRUE(SceneHarness::wasPlayed("sfx/touch.ogg"));
    EXPECT_GT(menu->buttonClose->runningActionCount(), 0);
    // With the frame that backKey() runs, this reaches about 1.57 s after the press, just short of
    // 1.6 s; the 0.1 s that follows passes it.
    h->advance(1.55);
    EXPECT_FALSE(menu->menu->isEnabled()) << "the panel is given 1.6 s to leave";
    h->advance(0.1);
    EXPECT_TRUE(menu->menu->isEnabled());
    // Only about 5.6 s have gone by since the start, less than the 7.25 s after which the shortest
    // voice releases the title, so closing the panel must have made it ready.
    EXPECT_TRUE(menu->titleReady);
    EXPECT_EQ(menu->dimCover->opacity(), 0);
    for (eng::Node* n :
         {static_cast<eng::Node*>(menu->panelExit), static_cast<eng::Node*>(menu->buttonClose)})
        EXPECT_FALSE(n->isVisible());
    // Everything is back at its starting height, which the next opening relies on because the
    // parts travel a fixed 650.
    EXPECT_NEAR(menu->panelExit->position().y, 1034, 0.01f);
    EXPECT_NEAR(menu->buttonClose->position().y, 1270, 0.01f);
}

// Back pressed again while the panel leaves (the close button has already gone) must not send
// the panel a second 650 up: the next opening still brings it onto the screen.
TEST_F(MenuTest, SecondCloseWhileThePanelLeavesIsIgnored) {
    startMenu();
    // The tap on the leaving "later" button below must not end the menu here.
    SceneMenuTargets::farewell = nullptr;
    h->until(2.0);
    h->backKey();
    h->advance(2.0);
    h->tap(centre(menu->buttonClose));
    h->advance(1.0);
    // Both conditions are needed for the moment under test: the close button is idle again, as it
    // is when the panel stands open, yet the panel has not finished leaving.
    ASSERT_EQ(menu->buttonClose->runningActionCount(), 0);
    ASSERT_TRUE(menu->panelExit->isVisible());
    h->backKey();
    h->tap(centre(menu->buttonNantiSaja) + Vec2(0, 0));
    h->advance(1.0);
    EXPECT_TRUE(menu->menu->isEnabled());
    // A second move of 650 would have left the panel at 1684, and the next opening would then have
    // stopped at 1034, still off the screen.
    EXPECT_NEAR(menu->panelExit->position().y, 1034, 0.01f);
    h->backKey();
    h->advance(2.0);
    EXPECT_NEAR(menu->panelExit->position().y, 384, 0.01f);
    EXPECT_NEAR(menu->buttonClose->position().y, 620, 0.01f);
}

// While the panel is up the menu's own buttons and the title and character taps do nothing.
TEST_F(MenuTest, ExitPanelBlocksTheMenuBehindIt) {
    startMenu();
    // Late enough for the longest voice, which ends at 7.75 s. A title that was not ready would
    // ignore the tap anyway.
    h->until(8.0);
    ASSERT_TRUE(menu->titleReady);
    // Points of each that the panel's own buttons do not cover.
    const Vec2 learn{460, 160}, music = centre(menu->buttonMusic);
    const Vec2 sticker = centre(menu->buttonSticker), chara{200, 450};
    // Confirms that the hand-picked points really lie on the button and the character, so that a
    // tap without effect means blocked and not missed.
    ASSERT_TRUE(menu->buttonBelajar->worldBoundingBox().contains(learn));
    ASSERT_TRUE(menu->chara->worldBoundingBox().contains(chara));
    h->backKey();
    h->advance(2.0);
    SceneHarness::clearEvents();
    // The last point is near the title's resting place at (512, 630).
    for (Vec2 p : {learn, music, sticker, chara, Vec2(512, 660)}) h->tap(p);
    h->advance(0.5);
    EXPECT_TRUE(SceneHarness::events("scene").empty());
    EXPECT_TRUE(SceneHarness::events("url").empty());
    // Title, character and buttons all make a sound when they accept a tap, so silence covers them
    // together.
    EXPECT_TRUE(SceneHarness::played().empty());
    // Index 0 is the item for music on; a tap that got through would have turned it to 1.
    EXPECT_EQ(menu->buttonMusic->selectedIndex(), 0);
    EXPECT_TRUE(menu->charaReady);
}

// While the exit panel comes in, is up or leaves, only its own buttons act, and only once they
// have arrived: "later" tapped just after Close would quit the game, and the side panel's tab
// under the dimmed panel would leave for the more-apps page behind it.
TEST_F(MenuTest, WhileTheExitPanelIsUpOrMovingOnlyItsArrivedButtonsAct) {
    enum class Phase { ComingIn, Up, Leaving };
    struct Case {
        const char* what;
        // A function instead of a node, because each case starts a menu of its own and the node
        // exists only after that.
        eng::Node* (*target)(SceneMenu*);
        Phase phase;
    };
    auto later = [](SceneMenu* m) -> eng::Node* { return m->buttonNantiSaja; };
    auto review = [](SceneMenu* m) -> eng::Node* { return m->buttonReview; };
    auto close = [](SceneMenu* m) -> eng::Node* { return m->buttonClose; };
    // Takes the first button of the first filled button group directly under the side panel. If
    // there is no panel or no such group it gives null, which the ASSERT below turns into a
    // failure.
    auto tab = [](SceneMenu* m) -> eng::Node* {
        eng::Node* panel = m->childByName("SIDE_ADS");
        if (!panel) return nullptr;
        for (eng::Node* c : panel->children())
            if (auto* group = dynamic_cast<eng::ButtonGroup*>(c); group && !group->children().empty())
                return group->children()[0];
        return nullptr;
    };
    const std::vector<Case> cases = {
        {"later while the panel comes in", later, Phase::ComingIn},
        {"review while the panel comes in", review, Phase::ComingIn},
        {"close while the panel comes in", close, Phase::ComingIn},
        {"later 0.25 s after close", later, Phase::Leaving},
        {"review 0.25 s after close", review, Phase::Leaving},
        {"side tab while the panel comes in", tab, Phase::ComingIn},
        {"side tab under the panel", tab, Phase::Up},
        {"side tab while the panel leaves", tab, Phase::Leaving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startMenu();
        // With a farewell set, a "later" tap that got through would change the scene and show up
        // in the events. Left empty, it would only make a sound.
        SceneMenuTargets::farewell = &probeBye;
        h->until(2.0);
        h->backKey();
        // After 0.6 s the panel is still moving in; after 2.0 s it has arrived. The leaving cases
        // need it arrived first, because Close does not act before that.
        h->advance(c.phase == Phase::ComingIn ? 0.6 : 2.0);
        if (c.phase == Phase::Leaving) {
            h->tap(centre(menu->buttonClose));
            h->advance(0.25);
        }
        eng::Node* target = c.target(menu);
        ASSERT_NE(target, nullptr);
        const Vec2 at = centre(target);
        // The button has to be on the screen while it moves, as a tap outside would hit nothing
        // whether or not the button was blocked.
        ASSERT_TRUE(at.x > 0 && at.x < 1024 && at.y > 0 && at.y < 768) << "on the screen";
        SceneHarness::clearEvents();
        h->tap(at);
        h->advance(0.1);
        EXPECT_TRUE(SceneHarness::events("scene").empty());
        // The review button changes no scene but calls the host, so its effect has to be looked
        // for among the host calls.
        const auto host = SceneHarness::hostMethods();
        EXPECT_EQ(std::find(host.begin(), host.end(), "showRate"), host.end());
        EXPECT_FALSE(SceneHarness::wasPlayed("sfx/touch.ogg"));
        h->advance(2.0);
        // The panel went on as it was going: up after coming in, gone after leaving.
        EXPECT_EQ(menu->panelExit->isVisible(), c.phase != Phase::Leaving);
        // The menu's group is usable again only in the leaving cases, whose 1.6 s for the way out
        // have passed by now.
        EXPECT_EQ(menu->menu->isEnabled(), c.phase == Phase::Leaving);
        EXPECT_TRUE(SceneHarness::events("scene").empty());
    }
}

TEST_F(MenuTest, WhileTheExitPanelIsUpTheFocusReachesOnlyItsButtons) {
    startMenu();
    h->until(2.0);
    // The targets are gathered into a set because only which nodes can be reached matters, not
    // their order. They are asked for anew at each call, since the panel changes them.
    auto targets = [&] {
        std::vector<eng::Node*> t = eng::Director::runningScene()->focus().targets();
        return std::set<eng::Node*>(t.begin(), t.end());
    };
    const std::set<eng::Node*> before = targets();
    // The panel alone offers three targets, so more than three beforehand guarantees that opening
    // it really takes some away.
    ASSERT_GT(before.size(), 3u);
    h->backKey();
    h->advance(2.0);
    EXPECT_EQ(targets(),
              (std::set<eng::Node*>{menu->buttonNantiSaja, menu->buttonReview, menu->buttonClose}));
    h->tap(centre(menu->buttonClose));
    h->advance(3.0);
    EXPECT_EQ(targets(), before);
}

// Without the sticker shop's or the store's address (the desktop and web builds) the sticker
// button, the review request and its button are not there: not drawn, not tappable, no focus.
// With them, all are. The first key lands on Learn, never on a link out.
TEST_F(MenuTest, LinksOutAreOfferedOnlyWhereTheirAddressIsConfigured) {
    for (bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        withPages = configured;
        startMenu();
        h->until(2.0);
        eng::FocusManager& focus = eng::Director::runningScene()->focus();
        auto targets = [&] {
            std::vector<eng::Node*> t = focus.targets();
            return std::set<eng::Node*>(t.begin(), t.end());
        };
        EXPECT_EQ(menu->buttonSticker->isVisible(), configured);
        EXPECT_EQ(targets().count(menu->buttonSticker), configured ? 1u : 0u);
        h->key(eng::kKeyEnter);
        EXPECT_EQ(focus.focused(), menu->buttonBelajar);
        SceneHarness::clearEvents();
        h->tap(centre(menu->buttonSticker));
        EXPECT_EQ(SceneHarness::events("url").size(), configured ? 1u : 0u);

        h->backKey();
        h->advance(2.0);
        EXPECT_EQ(menu->buttonReview->isVisible(), configured);
        EXPECT_EQ(menu->textReview->isVisible(), configured);
        std::set<eng::Node*> panel{menu->buttonNantiSaja, menu->buttonClose};
        if (configured) panel.insert(menu->buttonReview);
        EXPECT_EQ(targets(), panel);
        SceneHarness::clearEvents();
        h->tap(centre(menu->buttonReview));
        const auto host = SceneHarness::hostMethods();
        EXPECT_EQ(std::count(host.begin(), host.end(), "showRate"), configured ? 1 : 0);
        // Closed and opened again, the panel still shows only what it offers.
        h->tap(centre(menu->buttonClose));
        h->advance(3.0);
        EXPECT_FALSE(menu->textReview->isVisible());
        h->backKey();
        h->advance(2.0);
        EXPECT_EQ(menu->textReview->isVisible(), configured);
    }
}

TEST_F(MenuTest, ReviewAsksTheHostForTheRatingPageAndKeepsThePanel) {
    startMenu();
    h->until(2.0);
    h->backKey();
    h->advance(2.0);
    SceneHarness::clearEvents();
    h->tap(centre(menu->buttonReview));
    const auto host = SceneHarness::hostMethods();
    EXPECT_NE(std::find(host.begin(), host.end(), "showRate"), host.end());
    EXPECT_TRUE(SceneHarness::wasPlayed("sfx/touch.ogg"));
    h->advance(2.0);
    // Review is not a way out of the panel: two seconds later it is still up and the menu behind
    // it is still off.
    EXPECT_TRUE(menu->panelExit->isVisible());
    EXPECT_FALSE(menu->menu->isEnabled());
}

TEST_F(MenuTest, LaterLeavesThroughTheFarewellWithoutTransitionAndWithTheMusicStopped) {
    startMenu();
    SceneMenuTargets::farewell = &probeBye;
    // The main theme starts with the title's voice at 3.0 s, so half a second later there is music
    // for the farewell to stop.
    h->until(3.5);
    ASSERT_TRUE(NuvikAudio::isBackgroundMusicPlaying());
    h->backKey();
    h->advance(2.0);
    SceneHarness::clearEvents();
    h->tap(centre(menu->buttonNantiSaja));
    // Nothing runs beyond the single frame inside tap(), so the scene change has to come at once
    // and not after an animation.
    const auto scenes = SceneHarness::events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "SceneBye");
    EXPECT_EQ(scenes[0]["transition"], "none");
    EXPECT_FALSE(NuvikAudio::isBackgroundMusicPlaying());
    EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{}) << "no theme restarted";
    EXPECT_TRUE(SceneHarness::wasPlayed("sfx/touch.ogg"));
}

// Each navigation button: target, transition, and what leaving does on the way (interstitial,
// banner, main theme, bAni cleared). The targets of other folders are probes here.
TEST_F(MenuTest, NavigationButtonsLeadToTheirScenes) {
    struct Case {
        const char* button;
        const char* scene;
        const char* transition;
        int nextScene;
    };
    // The last number is what nextScene must hold after the press. The settings button leaves it
    // at its starting value of 0.
    for (const Case c : {Case{"belajar", "ScenePilihBenua", "move-in-left", 1},
                         Case{"bermain", "ScenePilihPermainan", "slide-in-right", 2},
                         Case{"settings", "ScenePersetujuan", "slide-in-top", 0}}) {
        startMenu();
        SceneMenuTargets::gate = &probeGate;
        SceneMenuTargets::gameChooser = &probeGames;
        // Set to true so that the clearing on the way out can be seen.
        CustomVar::bAni = true;
        NuvikAds::_isFirstAd = false;  // the first request of a process is never passed on
        // Not gated by the opening: pressed at once.
        h->frames(1);
        SceneHarness::clearEvents();
        const std::string b = c.button;
        eng::Node* button = b == "belajar"   ? static_cast<eng::Node*>(menu->buttonBelajar)
                            : b == "bermain" ? static_cast<eng::Node*>(menu->buttonBermain)
                                             : static_cast<eng::Node*>(menu->buttonSettings);
        // One frame in, the learn and play buttons are still flat at scaleY 0 and offer a tap
        // nothing to hit, so the button is pressed directly.
        static_cast<eng::Button*>(button)->activate();
        EXPECT_EQ(menu->nextScene, c.nextScene) << c.button;
        h->frames(1);
        const auto scenes = SceneHarness::events("scene");
        ASSERT_EQ(scenes.size(), 1u) << c.button;
        EXPECT_EQ(scenes[0]["name"], c.scene);
        EXPECT_EQ(scenes[0]["transition"], c.transition);
        EXPECT_NEAR(scenes[0]["duration"].get<double>(), 0.5, 1e-6);
        EXPECT_FALSE(CustomVar::bAni) << c.button;
        const auto host = SceneHarness::hostMethods();
        // The interstitial is asked for first, then the banner comes back.
        auto interstitial = std::find(host.begin(), host.end(), "isInterstitialReady");
        auto showBanner = std::find(host.begin(), host.end(), "showBanner");
        EXPECT_NE(showBanner, host.end()) << c.button;
        // If the interstitial was never asked for, find gives end(), whose offset is larger than
        // that of any call in the list, and this check fails as well.
        EXPECT_LT(interstitial - host.begin(), showBanner - host.begin()) << c.button;
        EXPECT_TRUE(SceneHarness::wasPlayed("sfx/touch.ogg")) << c.button;
        EXPECT_TRUE(NuvikAudio::isBackgroundMusicPlaying()) << "leaving starts the main theme";
    }
}

// The interstitial is asked for on leaving: the first request of the process is swallowed by the
// mediation, so a second visit shows it reaching the host.
TEST_F(MenuTest, LeavingAsksForAnInterstitial) {
    startMenu();
    h->frames(1);
    ASSERT_TRUE(NuvikAds::_isFirstAd);
    menu->buttonBelajar->activate();
    // No frame runs between the press and this line, so the request must be made inside the press
    // itself and not by a later action.
    EXPECT_FALSE(NuvikAds::_isFirstAd) << "the request reached the mediation";
}

// Until a target's scene is part of the program its button only sounds.
TEST_F(MenuTest, ButtonsWithoutTheirSceneOnlySound) {
    startMenu();
    // Filled in the program now; emptied to test the empty case.
    SceneMenuTargets::gate = nullptr;
    SceneMenuTargets::gameChooser = nullptr;
    SceneMenuTargets::farewell = nullptr;
    h->until(2.0);
    SceneHarness::clearEvents();
    menu->buttonBermain->activate();
    menu->buttonSettings->activate();
    h->frames(2);
    EXPECT_TRUE(SceneHarness::events("scene").empty());
    EXPECT_EQ(SceneHarness::played(), (std::vector<std::string>{"sfx/touch.ogg", "sfx/touch.ogg"}));
    // A press that leads nowhere must not lock the menu; the back key below still has to open the
    // panel so that its "later" button can be tried too.
    EXPECT_FALSE(menu->frozen);
    h->backKey();
    h->advance(2.0);
    SceneHarness::clearEvents();
    menu->buttonNantiSaja->activate();
    h->frames(1);
    EXPECT_TRUE(SceneHarness::events("scene").empty());
    EXPECT_EQ(SceneHarness::played(), std::vector<std::string>{"sfx/touch.ogg"});
}

TEST_F(MenuTest, MusicSwitchWithMusicOffAtStart) {
    // Built by hand because the music has to be switched off between two steps that startMenu()
    // joins: the harness resets NuvikAudio, and the scene picks the item to show when it is
    // created.
    h = std::make_unique<SceneHarness>("menu_music");
    NuvikAudio::setMusicEnabled(false);
    menu = h->start<SceneMenu>(&SceneMenu::scene);
    EXPECT_EQ(menu->buttonMusic->selectedIndex(), 1);
    EXPECT_EQ(buttonPicture(menu->buttonMusic->selectedItem()), "ButtonMusic2.png");
    // Just past 3.0 s, when the voice would otherwise bring the theme with it.
    h->until(3.2);
    EXPECT_FALSE(NuvikAudio::isBackgroundMusicPlaying()) << "the theme stays off with the voice";

    SceneHarness::clearEvents();
    h->tap(centre(menu->buttonMusic));
    EXPECT_EQ(menu->buttonMusic->selectedIndex(), 0);
    EXPECT_TRUE(NuvikAudio::isMusicEnabled());
    EXPECT_TRUE(NuvikAudio::isBackgroundMusicPlaying());
    // Music and effects are listed apart, so the theme and the touch sound can each be compared as
    // a complete list.
    EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/theme.ogg"});
    EXPECT_EQ(SceneHarness::played(), std::vector<std::string>{"sfx/touch.ogg"});

    SceneHarness::clearEvents();
    h->tap(centre(menu->buttonMusic));
    EXPECT_EQ(menu->buttonMusic->selectedIndex(), 1);
    EXPECT_FALSE(NuvikAudio::isMusicEnabled());
    EXPECT_FALSE(NuvikAudio::isBackgroundMusicPlaying());
    // The stop may stand anywhere among the sound events, next to the touch sound, so they are all
    // searched and one match is enough.
    bool stopped = false;
    for (const Json& e : SceneHarness::events("sound"))
        stopped |= e["op"] == "stop" && e.value("music", false);
    EXPECT_TRUE(stopped);
    // The settings event shows that the switch also stores the choice, beyond changing what is
    // playing now.
    bool stored = false;
    for (const Json& e : SceneHarness::events("setting"))
        stored |= e["key"] == "MUSIC" && e["value"] == false;
    EXPECT_TRUE(stored);
}

TEST_F(MenuTest, StickerOpensTheShopPage) {
    startMenu();
    h->until(2.0);
    SceneHarness::clearEvents();
    h->tap(centre(menu->buttonSticker));
    const auto urls = SceneHarness::events("url");
    ASSERT_EQ(urls.size(), 1u);
    // The expected page is read from the build settings and not spelled out, so the next line
    // makes sure that the match is not one of two empty strings.
    EXPECT_EQ(urls[0]["url"], eng::BuildSettings::get("page.sticker"));
    EXPECT_FALSE(urls[0]["url"].get<std::string>().empty());
    EXPECT_TRUE(SceneHarness::wasPlayed("sfx/touch.ogg"));
}

// The side panel seam: whatever adder is filled in is handed the menu's layer once, at set-up.
TEST_F(MenuTest, SidePanelIsAddedToTheMenu) {
    h = std::make_unique<SceneHarness>("menu_panel");
    // Statics let the adder below do without a capture, so it can serve as a plain function. They
    // outlive the test and are therefore set again before use, in case it is repeated in the same
    // process.
    static eng::Node* seen = nullptr;
    static int calls = 0;
    seen = nullptr;
    calls = 0;
    // Has to come after the harness, which resets the targets, and before start(), during which
    // the set-up calls the adder.
    SceneMenuTargets::sidePanel = [](eng::Node* m) {
        seen = m;
        ++calls;
    };
    menu = h->start<SceneMenu>(&SceneMenu::scene);
    EXPECT_EQ(seen, menu);
    EXPECT_EQ(calls, 1);
}

}  // namespace

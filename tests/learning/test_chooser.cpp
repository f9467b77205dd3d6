/*
 * Drives the continent and region chooser from its opening, through the choice of a continent and
 * a region, to the way out into the learning scene or the menu. The fixture seeds the CustomVar
 * statics, starts the scene on the headless harness, and the tests then step frames and read node
 * scales, opacities and recorded events. viewMode tells the two views apart, 0 for continents and
 * 1 for regions, while frozen marks the spans in which an animation holds input back. Timing is
 * often tested in pairs, just before and just after the moment at which something is due.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneHarness.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "learning/CountryCatalogue.h"
#include "learning/SceneBelajar.h"
#include "learning/ScenePilihBenua.h"
#include "menus/SceneMenu.h"

using eng::Json;
using eng::Vec2;

namespace {

// Gives the file name without its folder, so expectations do not depend on where the asset tree
// lies. A null pointer and a node that is no sprite both come out of the cast as null and give an
// empty string.
std::string pictureOf(const eng::Node* n) {
    auto* s = dynamic_cast<const eng::Sprite*>(n);
    // With no slash in the path rfind returns npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    return s ? s->file().substr(s->file().rfind('/') + 1) : "";
}

class ChooserTest : public testing::Test {
  protected:
    // The three values must be set after the harness is built, because its constructor resets
    // CustomVar, and before start(), whose factory builds the scene that depends on them.
    ScenePilihBenua* open(bool returning = false, int benua = 1, int jumlahBagian = 1) {
        // The old harness has to be gone first. Its destructor resets the Director and removes a
        // folder named by the same tag and process id, so if it ran after the new constructor it
        // would undo the new set-up.
        h.reset();
        h = std::make_unique<SceneHarness>("chooser");
        CustomVar::bAni = returning;
        CustomVar::stateBenua = benua;
        CustomVar::jumlahBagian = jumlahBagian;
        return s = h->start<ScenePilihBenua>(&ScenePilihBenua::scene);
    }
    // Maps a continent number to its button, 1 Australia, 2 Amerika, 3 Asia, 4 Afrika, 5 Eropa.
    // This is not the order of the buttons in the menu, and benua must be 1 to 5 because it
    // indexes the array unchecked.
    eng::ImageButton* continentButton(int benua) const {
        eng::ImageButton* b[] = {s->buttonBenuaAustralia, s->buttonBenuaAmerika, s->buttonBenuaAsia,
                                 s->buttonBenuaAfrika, s->buttonBenuaEropa};
        return b[benua - 1];
    }
    // Into the region view of a continent, settled.
    void choose(int benua) {
        // Continent presses are ignored until the opening ends at about 1.5 s, so it is waited out
        // first. The 1.4 s after the press then cover the 1.25 s for which the switch freezes the
        // view.
        h->until(1.6);
        continentButton(benua)->activate();
        h->advance(1.4);
        // A failing ASSERT returns from choose() only; the calling test carries on with its next
        // line.
        ASSERT_FALSE(s->frozen);
        ASSERT_EQ(s->viewMode, 1);
    }
    std::unique_ptr<SceneHarness> h;
    ScenePilihBenua* s = nullptr;
};

// No frame is run after open(), so everything read here is what set-up leaves behind before any
// animation has moved it.
TEST_F(ChooserTest, BuildsBothViewsWithTheRegionButtonsAtScaleZero) {
    open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pictureOf(s->backdrop), "BackdropPilihBenua.png");
    EXPECT_EQ(s->stroke->position(), Vec2(502, 388));
    EXPECT_EQ(pictureOf(s->title), "TitlePilihBenua.png");
    EXPECT_EQ(s->title->anchor(), Vec2(0.5f, 0));
    EXPECT_EQ(s->titleBenua->position(), Vec2(515, 615));
    EXPECT_EQ(s->titleBenua->rotationSkewX(), 90) << "edge-on until the region view";
    // Skewed to 90 degrees the title collapses to a line, so one side of its box must be under one
    // unit. Either side is accepted.
    EXPECT_TRUE(s->titleBenua->worldBoundingBox().size.width < 1 ||
                s->titleBenua->worldBoundingBox().size.height < 1);
    const std::vector<eng::Node*> inMenu = {s->buttonBack,         s->buttonBenuaAustralia,
                                            s->buttonBenuaEropa,   s->buttonBenuaAfrika,
                                            s->buttonBenuaAmerika, s->buttonBenuaAsia};
    // Comparing the vectors tests the order of the children as well as which ones are there.
    EXPECT_EQ(s->menu->children(), inMenu);
    EXPECT_EQ(s->menu->localZOrder(), 1);
    struct Case {
        int benua;
        Vec2 at;
    };
    for (Case c : {Case{1, {526, 231}}, Case{2, {763, 392}}, Case{3, {373, 456}}, Case{4, {151, 358}},
                   Case{5, {169, 536}}}) {
        EXPECT_EQ(continentButton(c.benua)->position(), c.at);
        EXPECT_EQ(pictureOf(continentButton(c.benua)->normalImage()),
                  CountryCatalogue::gambarTombolBenua(c.benua));
    }
    // Two places in an upper row and three in a lower one, shared by the continents numbered 3 to
    // 5. Australia and Amerika have fewer regions at places of their own, sampled after the loop.
    const Vec2 posKawasan[] = {{355, 483}, {689, 483}, {189, 276}, {518, 277}, {844, 278}};
    for (int benua = 1; benua <= 5; ++benua) {
        for (int i = 0; i < ScenePilihBenua::jumlahKawasan(benua); ++i) {
            eng::Sprite* k = s->kawasanOf(benua)[i];
            EXPECT_EQ(pictureOf(k), CountryCatalogue::gambarTombolBagian(benua, i + 1));
            EXPECT_EQ(k->scaleX(), 0);
            EXPECT_EQ(k->localZOrder(), 3);
            if (benua >= 3) {
                EXPECT_EQ(k->position(), posKawasan[i]);
            }
        }
    }
    EXPECT_EQ(s->kawasanAustralia[1]->position(), Vec2(700, 389));
    EXPECT_EQ(s->kawasanAmerika[2]->position(), Vec2(769, 397));
}

TEST_F(ChooserTest, FirstEntryGreetsAndFadesTheContinentsIn) {
    open();
    EXPECT_TRUE(s->frozen);
    // The first request of a process only clears this flag and is not passed on to the host, so
    // the flag is what shows that the opening asked.
    EXPECT_FALSE(NuvikAds::_isFirstAd) << "the opening asked the mediation for an interstitial";
    const auto host = SceneHarness::events("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0]["args"], Json::array({"ScenePilihBenua"}));
    h->frames(1);
    EXPECT_TRUE(SceneHarness::heard("title_pilih_benua"));
    EXPECT_EQ(s->buttonBenuaEropa->opacity(), 0);
    // At 0.75 s Eropa's delay of 0.5 s is over and Amerika's 0.9 s is not, so one moment shows the
    // stagger.
    h->until(0.75);
    EXPECT_GT(s->buttonBenuaEropa->opacity(), 0) << "Eropa fades in from 0.5 s";
    EXPECT_EQ(s->buttonBenuaAmerika->opacity(), 0) << "Amerika waits 0.9 s";
    EXPECT_EQ(s->buttonBack->scaleX(), 0);
    // Continent buttons do nothing while the opening runs.
    s->buttonBenuaAsia->activate();
    EXPECT_EQ(s->viewMode, 0);
    // open() set 1 and Asia would have stored 3, so the unchanged 1 shows that the press was
    // dropped.
    EXPECT_EQ(CustomVar::stateBenua, 1);
    h->until(1.45);
    EXPECT_TRUE(s->frozen);
    h->until(1.55);
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(s->buttonBenuaAmerika->opacity(), 255);
    EXPECT_FLOAT_EQ(s->buttonBack->scaleX(), 1.0f);
}

// Each continent: its region buttons pop 0.15 s apart starting at 0.15 s, the touch and the
// continent's voice start together, and the view is frozen for 1.25 s.
TEST_F(ChooserTest, ChoosingAContinentPopsItsRegions) {
    for (int benua = 1; benua <= 5; ++benua) {
        open();
        h->until(1.6);
        SceneHarness::clearEvents();
        continentButton(benua)->activate();
        EXPECT_EQ(CustomVar::stateBenua, benua);
        EXPECT_EQ(s->viewMode, 1);
        EXPECT_TRUE(s->frozen);
        const auto sounds = SceneHarness::events("sound");
        ASSERT_GE(sounds.size(), 2u);
        EXPECT_TRUE(SceneHarness::heard("touch"));
        // heard() puts "sfx/" and ".ogg" around the name itself, so the first four characters of
        // the catalogue's path are cut off.
        EXPECT_TRUE(SceneHarness::heard(CountryCatalogue::suaraBenua(benua).substr(4)));
        const double t = sounds.back()["t"];
        for (const Json& e : sounds)
            if (e["op"] == "play") {
                EXPECT_EQ(e["t"].get<double>(), t) << "same frame";
            }

        const int count = ScenePilihBenua::jumlahKawasan(benua);
        eng::Sprite** k = s->kawasanOf(benua);
        // Read with no frame run since the press, so the delays below count from the press itself.
        const double start = h->since();
        // Region i + 1 is due at 0.15 * (i + 1) s. The wait ends within 0.02 s of that, while the
        // scale must still be 0, and three frames carry the time past it. For the second region,
        // due at 0.30 s, the two readings fall at about 0.28 s and 0.33 s.
        for (int i = 0; i < count; ++i) {
            while (h->since() - start < 0.15 * (i + 1) - 0.02) h->frames(1);
            EXPECT_EQ(k[i]->scaleX(), 0) << benua << "/" << i + 1 << " still waits";
            h->frames(3);
            EXPECT_GT(k[i]->scaleX(), 0) << benua << "/" << i + 1 << " pops";
        }
        while (h->since() - start < 1.2) h->frames(1);
        EXPECT_TRUE(s->frozen);
        while (h->since() - start < 1.3) h->frames(1);
        EXPECT_FALSE(s->frozen);
        for (int i = 0; i < count; ++i) EXPECT_FLOAT_EQ(k[i]->scaleX(), 1.0f);
        EXPECT_EQ(s->buttonBenuaAfrika->scaleX(), 0);
        EXPECT_EQ(s->stroke->scaleX(), 0);
        // The two titles trade places by turning: the general one ends edge-on at -90 while the
        // continent's comes round from 90 to 0.
        EXPECT_NEAR(s->title->rotationSkewX(), -90, 0.01f);
        EXPECT_NEAR(s->titleBenua->rotationSkewX(), 0, 0.01f);
        EXPECT_EQ(pictureOf(s->titleBenua), "TitleBenua" + std::to_string(benua) + ".png");
        // The other continents' region buttons stay at scale 0, so they cannot be hit.
        for (int other = 1; other <= 5; ++other)
            if (other != benua) {
                EXPECT_EQ(s->kawasanOf(other)[0]->scaleX(), 0);
            }
    }
}

// Every region button stores its region and the region's country count before the press
// animation, then closes into the learning scene with the game theme.
TEST_F(ChooserTest, EveryRegionStoresItsChoiceBeforeThePress) {
    // Rows are continents and columns regions, so Amerika's second region has 18 countries. Short
    // rows are padded with zeros, which the loop does not reach because it stops at jumlahKawasan.
    const int counts[5][5] = {{1, 13}, {3, 18, 12}, {7, 11, 7, 6, 16}, {15, 8, 6, 15, 8}, {7, 6, 14, 10, 5}};
    for (int benua = 1; benua <= 5; ++benua) {
        for (int bagian = 1; bagian <= ScenePilihBenua::jumlahKawasan(benua); ++bagian) {
            open();
            choose(benua);
            // Cleared so that the values read afterwards can only come from this touch.
            CustomVar::stateBagian = 0;
            CustomVar::jumlahNegara = 0;
            eng::Sprite* k = s->kawasanOf(benua)[bagian - 1];
            eng::Touch t;
            t.location = k->position();
            // Calling the handler directly, with no frame run, separates what is stored at once
            // from the press animation and the freeze, which begin later.
            EXPECT_TRUE(s->touchBegan(t));
            EXPECT_EQ(CustomVar::stateBagian, bagian);
            EXPECT_EQ(CustomVar::jumlahNegara, counts[benua - 1][bagian - 1]) << benua << "/" << bagian;
            EXPECT_FLOAT_EQ(k->scaleX(), 1.0f) << "the press animation has not started yet";
            EXPECT_FALSE(s->frozen);
        }
    }
}

TEST_F(ChooserTest, AmerikaRegionTwoPressesThenOpensTheLearningScene) {
    open();
    choose(2);
    SceneHarness::clearEvents();
    // This touch goes through the dispatcher, and tap() runs the frame that delivers it.
    h->tap(s->kawasanAmerika[1]->position());
    EXPECT_EQ(CustomVar::stateBagian, 2);
    EXPECT_EQ(CustomVar::jumlahNegara, 18);
    h->frames(1);
    EXPECT_TRUE(s->frozen);
    EXPECT_EQ(s->nextScene, 1);
    EXPECT_TRUE(SceneHarness::heard("touch"));
    h->advance(0.15);
    EXPECT_LT(s->kawasanAmerika[1]->scaleX(), 0.95f) << "pressed in";
    EXPECT_TRUE(SceneHarness::events("scene").empty());
    h->advance(0.35);
    const auto scenes = SceneHarness::events("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "SceneBelajar");
    EXPECT_EQ(scenes[0]["transition"], "move-in-top");
    EXPECT_NEAR(scenes[0]["duration"].get<double>(), 0.5, 1e-6);
    // The expected time adds up the opening, the wait in choose(), one frame for the tap, a press
    // of 0.45 s and two more frames: 1.6 + 1.4 + 0.017 + 0.45 + 0.033, or 3.5 s after the start.
    EXPECT_NEAR(scenes[0]["t"].get<double>() - h->t0(), 1.6 + 1.4 + 1.0 / 60 + 0.45 + 2.0 / 60, 0.05);
    EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/gameplay.ogg"});
}

TEST_F(ChooserTest, TouchOutsideEveryRegionIsClaimedAndChangesNothing) {
    open();
    choose(3);
    // An earlier choice, Asia's fourth region with its 6 countries, which a miss must leave
    // standing.
    CustomVar::stateBagian = 4;
    CustomVar::jumlahNegara = 6;
    SceneHarness::clearEvents();
    eng::Touch t;
    t.location = {1000, 20};
    EXPECT_TRUE(s->touchBegan(t));
    // Where Australia's second region would be if its buttons were shown: they are at scale 0.
    t.location = {700, 340};
    // Makes sure that the point misses Asia's shown buttons too, so that only Australia's unshown
    // one could react.
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(s->kawasanAsia[i]->worldBoundingBox().contains(t.location));
    EXPECT_TRUE(s->touchBegan(t));
    // A region press leads to a scene change in about half a second, so a full second would bring
    // one to light.
    h->advance(1.0);
    EXPECT_EQ(CustomVar::stateBagian, 4);
    EXPECT_EQ(CustomVar::jumlahNegara, 6);
    EXPECT_FALSE(s->frozen);
    EXPECT_TRUE(SceneHarness::played().empty());
    EXPECT_TRUE(SceneHarness::events("scene").empty());
}

// Touches are refused (not claimed) while frozen.
TEST_F(ChooserTest, TouchesRefusedWhileFrozen) {
    open();
    eng::Touch t;
    t.location = {512, 384};
    EXPECT_FALSE(s->touchBegan(t));
    h->until(1.6);
    // The same touch is claimed once the opening is over, although no region is showing in the
    // continent view.
    EXPECT_TRUE(s->touchBegan(t));
}

// Back from the learning scene on Eropa: straight into its region view, five buttons popping
// from 0.0 s in steps of 0.15 s, the continent's voice instead of the greeting.
TEST_F(ChooserTest, ReturningFromEropaOpensOnItsRegionView) {
    open(true, 5, 5);
    // The flag is used up while the scene is built, so it does not mark a later entry as a return.
    EXPECT_FALSE(CustomVar::bAni);
    EXPECT_EQ(s->viewMode, 1);
    for (eng::ImageButton* b : {s->buttonBenuaAustralia, s->buttonBenuaEropa, s->buttonBenuaAfrika,
                                s->buttonBenuaAmerika, s->buttonBenuaAsia})
        EXPECT_EQ(b->scaleX(), 0);
    EXPECT_EQ(s->stroke->scaleX(), 0);
    h->frames(1);
    EXPECT_TRUE(SceneHarness::heard("benua_eropa"));
    EXPECT_FALSE(SceneHarness::heard("title_pilih_benua"));
    EXPECT_GT(s->kawasanEropa[0]->scaleX(), 0) << "the first pops at once";
    // Button i is due at 0.15 * i s, one step earlier than after a press on a continent. For i = 1
    // the readings are at 0.13 s and 0.18 s.
    for (int i = 1; i < 5; ++i) {
        h->until(0.15 * i - 0.02);
        EXPECT_EQ(s->kawasanEropa[i]->scaleX(), 0) << i;
        h->until(0.15 * i + 0.03);
        EXPECT_GT(s->kawasanEropa[i]->scaleX(), 0) << i;
    }
    h->until(1.2);
    EXPECT_TRUE(s->frozen);
    h->until(1.3);
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(pictureOf(s->titleBenua), "TitleBenua5.png");
    // Recording began before the factory ran, so a count of 0 covers the whole entry: no button
    // was pressed to get here.
    EXPECT_EQ(SceneHarness::timesHeard("touch"), 0);
}

// Returning pops only jumlahBagian buttons of the continent.
TEST_F(ChooserTest, ReturningPopsJumlahBagianButtons) {
    struct Case {
        int benua, jumlah;
    };
    // Two cases use all the regions of their continent and two use fewer. With {3, 1} only Asia's
    // first button grows and the other four stay at scale 0.
    for (Case c : {Case{1, 2}, Case{2, 3}, Case{4, 5}, Case{3, 1}}) {
        open(true, c.benua, c.jumlah);
        h->until(1.3);
        eng::Sprite** k = s->kawasanOf(c.benua);
        for (int i = 0; i < ScenePilihBenua::jumlahKawasan(c.benua); ++i)
            EXPECT_EQ(k[i]->scaleX(), i < c.jumlah ? 1.0f : 0.0f) << c.benua << "/" << i + 1;
    }
}

TEST_F(ChooserTest, BackInTheContinentViewGoesToTheMenuEvenDuringTheOpening) {
    for (bool key : {false, true}) {
        open();
        h->frames(3);
        // Without this the test could pass on an idle view and say nothing about leaving during
        // the opening.
        ASSERT_TRUE(s->frozen);
        SceneHarness::clearEvents();
        if (key)
            h->backKey();
        else
            s->ButtonBackCallback(s->buttonBack);
        h->frames(1);
        const auto scenes = SceneHarness::events("scene");
        ASSERT_EQ(scenes.size(), 1u) << key;
        EXPECT_EQ(scenes[0]["name"], "SceneMenu");
        EXPECT_EQ(scenes[0]["transition"], "slide-in-right");
        EXPECT_NEAR(scenes[0]["duration"].get<double>(), 0.5, 1e-6);
        EXPECT_TRUE(SceneHarness::heard("touch"));
        EXPECT_TRUE(SceneHarness::played(true).empty()) << "the music is left playing";
    }
}

TEST_F(ChooserTest, BackInTheRegionViewReturnsToTheContinentsOnlyWhenIdle) {
    open();
    h->until(1.6);
    s->buttonBenuaAfrika->activate();
    // Half a second lies well inside the 1.25 s freeze; the further 1.0 s below takes the view
    // past its end.
    h->advance(0.5);
    ASSERT_TRUE(s->frozen);
    SceneHarness::clearEvents();
    h->backKey();
    EXPECT_EQ(s->viewMode, 1) << "ignored while the switch runs";
    EXPECT_TRUE(SceneHarness::played().empty()) << "and silent";

    h->advance(1.0);
    ASSERT_FALSE(s->frozen);
    SceneHarness::clearEvents();
    h->backKey();
    EXPECT_EQ(s->viewMode, 0);
    EXPECT_TRUE(s->frozen);
    EXPECT_TRUE(SceneHarness::heard("title_pilih_benua"));
    EXPECT_TRUE(SceneHarness::heard("touch"));
    EXPECT_TRUE(SceneHarness::events("scene").empty());
    // Africa's regions shrink 0.1 s apart; the continents pop back.
    h->advance(0.4);
    // The shrinks start at 0.1 s, 0.2 s and so on up to 0.5 s, so at 0.4 s the first is finished
    // and the fifth has not begun.
    EXPECT_EQ(s->kawasanAfrika[0]->scaleX(), 0) << "shrunk by 0.35 s";
    EXPECT_FLOAT_EQ(s->kawasanAfrika[4]->scaleX(), 1.0f) << "waits 0.5 s";
    h->advance(0.9);
    EXPECT_FALSE(s->frozen);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s->kawasanAfrika[i]->scaleX(), 0);
    EXPECT_FLOAT_EQ(s->buttonBenuaEropa->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(s->stroke->scaleX(), 1.0f);
    EXPECT_NEAR(s->title->rotationSkewX(), 0, 0.01f);
    EXPECT_NEAR(s->titleBenua->rotationSkewX(), 90, 0.01f);
    // A second continent now pops its regions from 0.15 s again.
    s->buttonBenuaAsia->activate();
    // 0.12 s falls short of the first delay. Had the delays of a return been used, starting at 0,
    // Asia's first region would already have grown.
    h->advance(0.12);
    EXPECT_EQ(s->kawasanAsia[0]->scaleX(), 0);
}

// The menu's learn button leads here, and the chooser opens on the continents.
TEST_F(ChooserTest, ReachedFromTheMenu) {
    // Built by hand because open() would start the chooser itself. The fixture's h is still empty
    // here, so there is no earlier run to clear away first.
    h = std::make_unique<SceneHarness>("chooser_menu");
    SceneMenu* m = h->start<SceneMenu>(&SceneMenu::scene);
    h->frames(1);
    m->buttonBelajar->activate();
    // Covers the half-second transition, after which the chooser is the running scene that layer()
    // searches.
    h->advance(0.6);
    s = SceneHarness::layer<ScenePilihBenua>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->viewMode, 0);
    EXPECT_TRUE(SceneHarness::heard("title_pilih_benua"));
}

}  // namespace

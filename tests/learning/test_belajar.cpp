/*
 * Runs the learning scene on a clock the tests move by hand and checks what it shows, speaks and
 * ignores, both with one flag at a time and in the grid. A test opens a region, moves to a chosen
 * moment, presses a button or taps a point, then reads the scene's own nodes and the recorded
 * sound and scene events. Region and language reach the scene through static fields, so they are
 * set before it starts. Expected times are sums of animation lengths, often checked just before
 * and just after the step, so a changed duration in the scene breaks these numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NodeProbes.h"
#include "SceneHarness.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/ToggleButton.h"
#include "learning/CountryCatalogue.h"
#include "learning/SceneBelajar.h"
#include "learning/ScenePilihBenua.h"

using eng::Json;
using eng::Vec2;

namespace {

// Holds one harness and the scene it runs. A test may call open() several times; node pointers
// taken before a further open() belong to the earlier scene and must be fetched again.
class BelajarTest : public testing::Test {
  protected:
    SceneBelajar* open(int benua, int bagian, int language = 0) {
        // Ends the old harness first. With the assignment alone, the new one would be built while
        // the old one still existed.
        h.reset();
        h = std::make_unique<SceneHarness>("belajar");
        GlobalVar::language = language;
        // No chooser runs here to fill these fields, so the fixture does it, with the country
        // count taken from the catalogue. Region 2/2, used by many tests, has 18 countries.
        CustomVar::stateBenua = benua;
        CustomVar::stateBagian = bagian;
        CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(benua, bagian);
        return s = h->start<SceneBelajar>(&SceneBelajar::scene);
    }
    // Opened and settled in view 1 (after the first spoken country).
    void settle() {
        // By 2.1 s the first flag's fade (over at 1.4 s) and the start of country 1's voice are
        // both past. A failed ASSERT here leaves only this helper; the calling test goes on.
        h->until(2.1);
        ASSERT_FALSE(s->frozen);
    }
    // Expects view 1 on entry, since the same toggle leads back from the grid. The 1.7 s cover the
    // largest region tested, whose 18 flags are all shown at about 1.6 s.
    void toGrid() {
        s->toggleMode->activate();
        h->advance(1.7);
        ASSERT_FALSE(s->frozen);
        ASSERT_EQ(s->toggleMode->selectedIndex(), 1);
    }
    // Starts and stops alike, in recorded order; the "op" field tells them apart.
    std::vector<Json> sounds() const { return SceneHarness::events("sound"); }
    std::unique_ptr<SceneHarness> h;
    // Not owned here; null until the first open().
    SceneBelajar* s = nullptr;
};

// Reads the scene before any time has passed, so these are the starting positions, not the settled
// ones.
TEST_F(BelajarTest, BuildsTheLayout) {
    open(2, 2);
    ASSERT_NE(s, nullptr);
    struct Case {
        eng::Node* node;
        const char* picture;
        Vec2 at;
    };
    for (Case c : {Case{s->backdrop, "BackdropTepatCepat.png", {512, 384}},
                   Case{s->boxBendera, "BoxBendera.png", {512, 220}},
                   Case{s->boxNamaNegara, "BoxNamaNegara.png", {512, 673}}}) {
        EXPECT_EQ(pictureOf(c.node), c.picture);
        EXPECT_EQ(c.node->position(), c.at);
    }
    for (eng::Label* l : {s->labelBagian, s->labelNegara}) {
        EXPECT_EQ(l->fontSize(), 40);
        EXPECT_NE(l->fontFile().find("fonts/Dimbo.ttf"), std::string::npos);
        EXPECT_EQ(l->dimensions(), eng::Size(570, 50));
        EXPECT_EQ(l->hAlign(), eng::HAlign::Center);
        EXPECT_EQ(l->vAlign(), eng::VAlign::Top);
        EXPECT_EQ(l->color(), (eng::Color3B{147, 61, 2}));
    }
    EXPECT_EQ(s->labelBagian->position(), Vec2(512, 690));
    EXPECT_EQ(s->labelNegara->position(), Vec2(512, 220));
    const std::vector<eng::Node*> fixed = {s->backdrop,    s->boxBendera,  s->boxNamaNegara,
                                           s->labelBagian, s->labelNegara, s->menu};
    // Compares the children element by element, so their order counts as well as their presence.
    EXPECT_EQ(s->children(), fixed) << "no flag before view 1";
    const std::vector<eng::Node*> buttons = {s->buttonBack, s->buttonNext, s->buttonPrev, s->toggleMode};
    EXPECT_EQ(s->menu->children(), buttons);
    EXPECT_EQ(s->buttonBack->position(), Vec2(70, 700));
    // Both arrows start outside the 1024 wide screen, 200 away from where they come to rest: next
    // at 1162 for 962, previous at -134 for 66.
    EXPECT_EQ(s->buttonNext->position(), Vec2(1162, 430));
    EXPECT_EQ(s->buttonPrev->position(), Vec2(-134, 430));
    EXPECT_EQ(s->toggleMode->position(), Vec2(890, 700));
    EXPECT_EQ(s->toggleMode->selectedIndex(), 0);
    EXPECT_EQ(pictureOf(s->toggleMode->items()[1]->normalImage()), "ButtonMode2.png");
    EXPECT_EQ(s->labelBagian->text(), "Amerika Tengah");
}

TEST_F(BelajarTest, OpeningSpeaksTheRegionShowsCountryOneAndSpeaksIt) {
    open(2, 2);
    EXPECT_TRUE(s->frozen);
    EXPECT_EQ(CustomVar::jumlahBagian, 1);
    EXPECT_FALSE(CustomVar::bAni);
    h->frames(1);
    EXPECT_TRUE(SceneHarness::heard("bendera/2/2/nama-bagian"));
    // 0.98 and 1.02 s enclose the moment the flags are made; until then bendera() gives null for
    // every number asked here.
    h->until(0.98);
    EXPECT_EQ(s->bendera(1), nullptr);
    h->until(1.02);
    for (int n = 1; n <= 18; ++n) {
        eng::Sprite* f = s->bendera(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->file(), "gfx/Bendera/2/2/" + std::to_string(n) + ".png");
        EXPECT_EQ(f->position(), Vec2(512, 430));
        // Flag 1 is left out because its fade has just begun and its opacity may already be above
        // 0.
        if (n > 1) {
            EXPECT_EQ(f->opacity(), 0) << n;
        }
    }
    EXPECT_EQ(s->bendera(19), nullptr);
    EXPECT_EQ(s->labelNegara->text(), "Belize");
    h->until(1.38);
    EXPECT_TRUE(s->frozen);
    h->until(1.45);
    EXPECT_FALSE(s->frozen) << "the first flag's fade ends at 1.4 s";
    EXPECT_EQ(s->bendera(1)->opacity(), 255);
    EXPECT_NEAR(s->buttonPrev->position().x, 66, 0.01f);
    EXPECT_NEAR(s->buttonNext->position().x, 962, 0.01f);
    // Not yet at 1.45 s but heard by 2.03 s: the voice waits a little after the fade instead of
    // starting with it.
    EXPECT_FALSE(SceneHarness::heard("bendera/2/2/1"));
    h->until(2.03);
    EXPECT_TRUE(SceneHarness::heard("bendera/2/2/1"));
}

TEST_F(BelajarTest, RegionOfOneCountryHidesPagingAndTheToggle) {
    open(1, 1);
    EXPECT_FALSE(s->buttonNext->isVisible());
    EXPECT_FALSE(s->buttonPrev->isVisible());
    EXPECT_FALSE(s->toggleMode->isVisible());
    settle();
    EXPECT_EQ(s->labelBagian->text(), "Australia");
    EXPECT_EQ(s->labelNegara->text(), "Australia");
    EXPECT_EQ(s->bendera(1)->file(), "gfx/Bendera/1/1/1.png");
    EXPECT_FALSE(s->buttonNext->isVisible()) << "hidden for the whole visit";
    // Taps where the hidden buttons rest do nothing to the page.
    h->tap(962, 430);
    // Real taps rather than activate(), because the question is whether a hidden button still
    // takes a touch at its place.
    h->tap(890, 700);
    h->advance(2.0);
    EXPECT_EQ(s->indexNegara, 1);
    EXPECT_EQ(s->toggleMode->selectedIndex(), 0);
    // The opening has already spoken country 1; without clearing, the check below would pass even
    // if the tap stayed silent.
    SceneHarness::clearEvents();
    h->tap(centre(s->bendera(1)));
    EXPECT_TRUE(s->frozen);
    EXPECT_TRUE(SceneHarness::heard("bendera/1/1/1"));
    EXPECT_TRUE(SceneHarness::heard("touch"));
    h->advance(0.9);
    EXPECT_TRUE(s->frozen);
    // 0.9 + 0.85 = 1.75 s, just past the 1.7 s at which the freeze ends.
    h->advance(0.85);
    EXPECT_FALSE(s->frozen) << "the wobble and its rest take 1.7 s";
    EXPECT_FLOAT_EQ(s->bendera(1)->scaleX(), 1.0f);
    h->backKey();
    EXPECT_EQ(SceneHarness::events("scene").back()["name"], "ScenePilihBenua");
}

// Flags appear one after another: flag n starts its fade n/15 + 0.1 s after the toggle, and the
// freeze must last until the final one is done.
TEST_F(BelajarTest, GridOfTheLargestRegionFillsEighteenCellsAndUnfreezesAfterTheLastFade) {
    open(2, 2);
    settle();
    s->toggleMode->activate();
    EXPECT_TRUE(s->frozen);
    EXPECT_EQ(s->toggleMode->selectedIndex(), 1);
    for (int n = 1; n <= 18; ++n) {
        eng::Sprite* f = s->bendera(n);
        EXPECT_EQ(f->position(), SceneBelajar::gridCell(n)) << n;
        EXPECT_FLOAT_EQ(f->scaleX(), 0.375f);
        EXPECT_EQ(f->opacity(), 0);
    }
    // Five cells to a row, columns 180 apart from x 152, rows 110 apart downwards from y 540. Cell
    // 13 is the third in the third row: 152 + 2 * 180 = 512 and 540 - 2 * 110 = 320. Cells 19 and
    // 20 have no flag in this region, yet their places are still defined.
    const Vec2 cells[] = {{152, 540}, {872, 540}, {152, 430}, {512, 320}, {152, 210}, {692, 210}, {872, 210}};
    const int at[] = {1, 5, 6, 13, 16, 19, 20};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SceneBelajar::gridCell(at[i]), cells[i]) << at[i];
    // Time is measured from the toggle, and the loops below go one frame at a time so as to pass
    // each limit by no more than a frame.
    const double start = h->since();
    while (h->since() - start < 1.28) h->frames(1);
    EXPECT_EQ(s->bendera(18)->opacity(), 0) << "the last fade starts at 18/15 + 0.1 s";
    // Flag 17 starts at 17/15 + 0.1 = 1.23 s, so at 1.28 s it is already visible while flag 18,
    // due at 1.3 s, is not.
    EXPECT_GT(s->bendera(17)->opacity(), 0);
    while (h->since() - start < 1.57) h->frames(1);
    // The last fade runs from 1.3 to about 1.6 s; 1.57 and 1.62 s lie on either side of its end.
    EXPECT_TRUE(s->frozen);
    while (h->since() - start < 1.62) h->frames(1);
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(s->bendera(18)->opacity(), 255);
    EXPECT_EQ(s->boxBendera->opacity(), 0);
    EXPECT_EQ(s->labelNegara->opacity(), 0);
    EXPECT_NEAR(s->buttonPrev->position().x, -134, 0.01f);
    EXPECT_NEAR(s->buttonNext->position().x, 1162, 0.01f);
}

TEST_F(BelajarTest, NextAndPreviousWrapAround) {
    open(2, 2);
    settle();
    SceneHarness::clearEvents();
    // From country 1, previous goes to the last one, 18; next from there returns to 1.
    s->buttonPrev->activate();
    EXPECT_EQ(s->indexNegara, 18);
    EXPECT_EQ(s->labelNegara->text(), "Trinidad dan Tobago");
    EXPECT_EQ(s->bendera(1)->opacity(), 0);
    EXPECT_TRUE(SceneHarness::heard("bendera/2/2/18"));
    EXPECT_TRUE(SceneHarness::heard("touch"));
    EXPECT_TRUE(s->frozen);
    // The freeze lasts 0.3 + 1 = 1.3 s: still on at 1.25 s, over at 1.35 s.
    h->advance(1.25);
    EXPECT_TRUE(s->frozen);
    h->advance(0.1);
    EXPECT_FALSE(s->frozen) << "fade 0.3 s and a 1 s rest";
    EXPECT_EQ(s->bendera(18)->opacity(), 255);
    s->buttonNext->activate();
    EXPECT_EQ(s->indexNegara, 1);
    EXPECT_EQ(s->labelNegara->text(), "Belize");
    // They do not wait for the freeze: two quick presses move two countries.
    s->buttonNext->activate();
    s->buttonNext->activate();
    EXPECT_EQ(s->indexNegara, 3);
    EXPECT_EQ(s->labelNegara->text(), "El Salvador");
    h->advance(0.5);
    EXPECT_EQ(s->bendera(1)->opacity(), 0);
    // Flag 2 was called up and left again within the same frame; its fade-in must not carry on and
    // leave it showing under flag 3.
    EXPECT_EQ(s->bendera(2)->opacity(), 0);
    EXPECT_EQ(s->bendera(3)->opacity(), 255);
}

// A flag left in the middle of its wobble by Next or Previous is at its own size again on the
// next visit: it stayed at the scale the wobble had reached (1.27 after 0.27 s), bigger than
// its box, for the rest of the visit.
TEST_F(BelajarTest, AFlagLeftMidWobbleIsBackAtItsSizeOnTheNextVisit) {
    struct Case {
        const char* what;
        bool next;
    };
    // Each case opens a fresh scene, so a scale left over from the first cannot affect the second.
    // Going by previous also crosses the wrap from country 1 to the last and back.
    for (const Case c : {Case{"next", true}, Case{"previous", false}}) {
        SCOPED_TRACE(c.what);
        open(2, 3);
        settle();
        eng::Node* flag = s->bendera(1);
        h->tap(centre(flag));
        h->advance(0.27);
        ASSERT_GT(flag->scaleX(), 1.2f) << "the wobble is under way";
        (c.next ? s->buttonNext : s->buttonPrev)->activate();
        // 1.5 s outlasts the 1.3 s paging freeze, so the return press starts from a settled page.
        h->advance(1.5);
        (c.next ? s->buttonPrev : s->buttonNext)->activate();
        h->advance(1.5);
        ASSERT_EQ(s->indexNegara, 1);
        EXPECT_FLOAT_EQ(flag->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(flag->scaleY(), 1.0f);
    }
}

// Once the switch to the grid has begun, next and previous do nothing, though their buttons are
// still on their way out: a tap must neither hide a flag of the grid nor speak a country.
TEST_F(BelajarTest, NextAndPreviousDoNothingOnceTheSwitchToTheGridHasBegun) {
    struct Case {
        const char* button;
        double after;  // seconds after the toggle
    };
    // Moments early and late in the arrows' way out; the assertion below confirms that each can
    // still be hit.
    for (Case c : {Case{"next", 0.05}, Case{"previous", 0.05}, Case{"next", 0.25}, Case{"previous", 0.3}}) {
        SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.after) + " s");
        open(2, 2);
        settle();
        s->toggleMode->activate();
        h->advance(c.after);
        // Compared as std::string, since == on two const char* would compare addresses.
        eng::ImageButton* arrow = std::string(c.button) == "next" ? s->buttonNext : s->buttonPrev;
        SceneHarness::clearEvents();
        // Taken from the button where it is now; its resting place would miss it while it moves.
        const Vec2 at = centre(arrow);
        ASSERT_TRUE(at.x > 0 && at.x < 1024) << "the arrow is still on the screen";
        h->tap(at);
        EXPECT_EQ(s->indexNegara, 1);
        EXPECT_EQ(s->labelNegara->text(), "Belize");
        // Added to the delay before the tap, this passes the 1.6 s at which the grid is complete.
        h->advance(1.7);
        EXPECT_FALSE(s->frozen);
        for (int n = 1; n <= 18; ++n) {
            EXPECT_EQ(s->bendera(n)->opacity(), 255) << "flag " << n;
            EXPECT_EQ(s->bendera(n)->position(), SceneBelajar::gridCell(n)) << "flag " << n;
        }
        // Country voices have "bendera/" in their path and the touch sound does not, so only
        // speech is caught here.
        for (const std::string& p : SceneHarness::played())
            EXPECT_EQ(p.find("bendera/"), std::string::npos) << p << " spoken";
    }
}

// A grid touch pops the country's name up in the game's language and plays its voice from the
// language folder.
TEST_F(BelajarTest, GridTouchPopsTheNameAndSpeaksInTheVoiceLanguage) {
    struct Case {
        int language;
        const char* folder;
        const char* name;
    };
    for (Case c : {Case{0, "sfx/voices_id/", "Jamaika"}, Case{1, "sfx/voices_en/", "Jamaica"}}) {
        open(2, 2, c.language);
        settle();
        toGrid();
        SceneHarness::clearEvents();
        // The pop-up adds two children to the scene, a box and a label; the count must return to
        // this value once it is over.
        const int childrenBefore = s->childCount();
        h->tap(SceneBelajar::gridCell(8));
        EXPECT_TRUE(s->frozen);
        const auto paths = SceneHarness::played();
        EXPECT_NE(std::find(paths.begin(), paths.end(), std::string(c.folder) + "bendera/2/2/8.ogg"),
                  paths.end())
            << c.folder;
        ASSERT_EQ(s->childCount(), childrenBefore + 2);
        eng::Label* popup = nullptr;
        // The pop-up has no member of its own to ask for, so it is found as the label that is
        // neither of the two fixed ones.
        for (eng::Node* n : s->children())
            if (auto* l = dynamic_cast<eng::Label*>(n); l && l != s->labelBagian && l != s->labelNegara)
                popup = l;
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->text(), c.name);
        EXPECT_EQ(popup->position(), Vec2(512, 384));
        EXPECT_EQ(popup->color(), (eng::Color3B{147, 61, 2}));
        h->advance(1.4);
        EXPECT_TRUE(s->frozen);
        // An upper limit only: before the freeze ends the flag must be no larger than its grid
        // size, give or take rounding.
        EXPECT_LT(s->bendera(8)->scaleX(), 0.375f + 1e-4f);
        h->advance(0.2);
        EXPECT_FALSE(s->frozen) << "the pop-up's 1.5 s end the freeze";
        EXPECT_EQ(s->childCount(), childrenBefore) << "box and name removed themselves";
        EXPECT_FLOAT_EQ(s->bendera(8)->scaleX(), 0.375f);
    }
}

// In English the region and every country are named in English as they are paged through.
TEST_F(BelajarTest, EnglishNamesTheRegionAndEveryCountryInEnglish) {
    open(2, 2, 1);
    settle();
    EXPECT_EQ(s->labelBagian->text(), "Central America");
    EXPECT_EQ(s->labelNegara->text(), "Belize");
    // Starts at country 2 and ends with Belize, so 18 presses go once round the region. The order
    // follows the country numbers, not the English alphabet; Jamaica is number 8 in either
    // language.
    const char* expected[] = {"Dominica",
                              "El Salvador",
                              "Grenada",
                              "Guatemala",
                              "Haiti",
                              "Honduras",
                              "Jamaica",
                              "Bahamas",
                              "Costa Rica",
                              "Cuba",
                              "Nicaragua",
                              "Panama",
                              "Puerto Rico",
                              "Dominican Republic",
                              "Saint Lucia",
                              "Saint Vincent and the Grenadines",
                              "Trinidad and Tobago",
                              "Belize"};
    // No time passes between presses: the name must change with the press itself, not after the
    // fade.
    for (const char* name : expected) {
        s->buttonNext->activate();
        EXPECT_EQ(s->labelNegara->text(), name);
    }
    EXPECT_EQ(s->labelBagian->text(), "Central America");
    open(1, 2, 1);
    settle();
    EXPECT_EQ(s->labelBagian->text(), "Oceania");
    EXPECT_EQ(s->labelNegara->text(), "Fiji");
}

// Back to view 1 always shows country 1 and speaks nothing.
TEST_F(BelajarTest, BackToViewOneShowsCountryOneSilently) {
    open(3, 5);
    settle();
    s->buttonNext->activate();
    s->buttonNext->activate();
    // Lets the freeze from paging to country 3 run out before the switch to the grid.
    h->advance(1.4);
    toGrid();
    SceneHarness::clearEvents();
    s->toggleMode->activate();
    EXPECT_EQ(s->toggleMode->selectedIndex(), 0);
    h->advance(1.0);
    EXPECT_FALSE(s->frozen);
    EXPECT_EQ(s->indexNegara, 1);
    EXPECT_EQ(s->labelNegara->text(), "Afghanistan");
    EXPECT_EQ(s->bendera(1)->opacity(), 255);
    // The other 15 flags must leave their grid cells as well as fade, or the next one paged to
    // would appear out of place.
    for (int n = 2; n <= 16; ++n) {
        EXPECT_EQ(s->bendera(n)->opacity(), 0) << n;
        EXPECT_EQ(s->bendera(n)->position(), Vec2(512, 430));
    }
    EXPECT_EQ(s->boxBendera->opacity(), 255);
    EXPECT_EQ(s->labelNegara->opacity(), 255);
    EXPECT_NEAR(s->buttonPrev->position().x, 66, 0.01f);
    EXPECT_NEAR(s->buttonNext->position().x, 962, 0.01f);
    for (const std::string& p : SceneHarness::played())
        EXPECT_EQ(p.find("bendera/"), std::string::npos) << p << " spoken";
}

// The mode toggle pressed before view 1 has made the flags: ignored, and the opening goes on.
TEST_F(BelajarTest, ToggleDuringTheOpeningTouchesNoFlag) {
    open(2, 2);
    h->until(0.5);
    s->toggleMode->activate();
    // The toggle's picture must stay in step with the view: a refused press may not leave it on
    // the grid state.
    EXPECT_EQ(s->toggleMode->selectedIndex(), 0);
    EXPECT_EQ(s->bendera(1), nullptr);
    EXPECT_NEAR(s->buttonPrev->position().x, -134, 0.01f);
    h->until(2.1);
    EXPECT_FALSE(s->frozen);
    ASSERT_NE(s->bendera(18), nullptr);
    EXPECT_EQ(s->bendera(1)->opacity(), 255);
    EXPECT_NEAR(s->buttonPrev->position().x, 66, 0.01f);
    EXPECT_TRUE(SceneHarness::heard("bendera/2/2/1"));
    // And it works once the flags exist.
    toGrid();
    EXPECT_EQ(s->bendera(18)->position(), SceneBelajar::gridCell(18));
}

TEST_F(BelajarTest, TouchOutsideTheFlagStopsTheVoiceAndIsClaimed) {
    open(4, 1);
    h->until(2.05);
    ASSERT_FALSE(s->frozen);
    ASSERT_FALSE(NuvikAudio::_EffectsID.empty()) << "country 1 is being spoken";
    // The newest effect is the country's voice; its id is kept now so that the stop below can be
    // matched to this very sound.
    const int speaking = NuvikAudio::_EffectsID.back();
    SceneHarness::clearEvents();
    eng::Touch t;
    t.location = {512, 100};
    // Called directly because the return value, whether the scene claims the touch, is what
    // matters. The point lies well below the flag, which is centred at y 430.
    EXPECT_TRUE(s->touchBegan(t));
    bool stopped = false;
    for (const Json& e : sounds()) stopped |= e["op"] == "stop" && e["id"] == speaking;
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(s->frozen);
    EXPECT_TRUE(SceneHarness::played().empty());
    // While frozen a touch is not claimed at all.
    s->buttonNext->activate();
    EXPECT_FALSE(s->touchBegan(t));
}

// Back leaves for the chooser from any state, asking it for the return opening of this continent.
TEST_F(BelajarTest, BackReturnsToTheChooserOfTheSameContinent) {
    struct Case {
        int benua, bagian, jumlahBagian;
        double at;  // when back is pressed
        bool key;
    };
    // The times cover different states: 0.3 s is before the flags exist, 1.2 s is during the first
    // fade, and the later ones have a wobble under way. The third number is how many regions the
    // continent has.
    for (Case c : {Case{1, 2, 2, 0.3, true}, Case{2, 3, 3, 2.5, false}, Case{3, 1, 5, 1.2, true},
                   Case{4, 5, 5, 2.2, false}, Case{5, 4, 5, 2.2, true}}) {
        open(c.benua, c.bagian);
        h->until(c.at);
        if (c.at > 2.1) {  // mid-wobble
            h->tap(centre(s->bendera(1)));
            ASSERT_TRUE(s->frozen);
        }
        SceneHarness::clearEvents();
        if (c.key)
            h->backKey();
        else
            s->buttonBack->activate();
        // The chooser is built at once and its opening has already taken the one-shot flag.
        EXPECT_FALSE(CustomVar::bAni);
        EXPECT_EQ(CustomVar::jumlahBagian, c.jumlahBagian) << c.benua;
        h->frames(1);
        const auto all = eng::EventStream::recorded();
        // -1 means not found. sceneAt keeps the first scene event and touchAt the last touch
        // sound; a missing touch sound therefore fails the order check below.
        int sceneAt = -1, touchAt = -1;
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            if (all[i]["ev"] == "scene" && sceneAt < 0) sceneAt = i;
            if (all[i]["ev"] == "sound" && all[i]["op"] == "play" && all[i]["path"] == "sfx/touch.ogg")
                touchAt = i;
        }
        ASSERT_GE(sceneAt, 0) << c.benua;
        EXPECT_EQ(all[sceneAt]["name"], "ScenePilihBenua");
        EXPECT_EQ(all[sceneAt]["transition"], "slide-in-bottom");
        EXPECT_NEAR(all[sceneAt]["duration"].get<double>(), 0.5, 1e-6);
        EXPECT_GT(touchAt, sceneAt) << "the touch starts after the chooser was built";
        // Compared with the whole list, so a second entry would fail as well as a missing theme.
        EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/theme.ogg"});
        // The chooser, already built, opened on this continent's regions with all its buttons.
        h->advance(1.4);
        auto* chooser = SceneHarness::layer<ScenePilihBenua>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->viewMode, 1);
        for (int i = 0; i < c.jumlahBagian; ++i)
            EXPECT_FLOAT_EQ(chooser->kawasanOf(c.benua)[i]->scaleX(), 1.0f);
        // Drops the first four characters, the length of "sfx/", since heard() is given names
        // without that folder.
        EXPECT_TRUE(SceneHarness::heard(CountryCatalogue::suaraBenua(c.benua).substr(4)));
    }
}

}  // namespace

// The parental gate on the headless backend: layout, the puzzle draw, answering, undo, the way
// to the settings and the way back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ParentsSupport.h"
#include "SceneHarness.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
#include "learning/CustomVar.h"
#include "menus/ScenePersetujuan.h"
#include "menus/SceneSettings.h"

using eng::Vec2;

namespace {

// Shared set-up for the gate tests. A test calls startGate() first, because gate is null until
// then and the helpers read through it without a check.
class GateTest : public testing::Test {
  protected:
    ScenePersetujuan* startGate(uint32_t seed = 1) {
        // The old harness must be gone before the new one is built. Assigning alone would
        // construct the new run first and then let the old run's clean-up follow it.
        h.reset();
        h = std::make_unique<SceneHarness>("gate", seed);
        return gate = h->start<ScenePersetujuan>(&ScenePersetujuan::scene);
    }
    // Items are numbered from 1 to 5, as in quest and choice, so item 3 reads b[2], the buttonTopi
    // entry. A number outside that range would read past the array.
    eng::ImageButton* itemButton(int item) const {
        eng::ImageButton* b[] = {gate->buttonPen, gate->buttonDasi, gate->buttonTopi, gate->buttonKacaMata,
                                 gate->buttonJam};
        return b[item - 1];
    }
    // Same order as in itemButton(), so index i holds item i + 1.
    std::vector<eng::ImageButton*> items() const {
        return {gate->buttonPen, gate->buttonDasi, gate->buttonTopi, gate->buttonKacaMata, gate->buttonJam};
    }
    // A press as the player makes it: a finger on the button's centre.
    void press(eng::ImageButton* b) { h->tap(centre(b)); }
    // Goes through a real tap at the button's place, so a hidden or disabled button is tested as
    // the player would meet it.
    void pressItem(int item) { press(itemButton(item)); }
    // Gives the next item round the circle of five: 2 becomes 3, and 5 becomes 5 % 5 + 1 = 1. The
    // result is wrong for place i only; it may well be the right item for another place.
    int wrongItem(int i) const { return gate->quest[i] % 5 + 1; }

    std::unique_ptr<SceneHarness> h;
    // Plain pointer into the running scene. It goes stale once that scene is replaced, so a test
    // that carries on afterwards must fetch the layer again or hold a Ref.
    ScenePersetujuan* gate = nullptr;
};

// No time is advanced after the start, so the values checked here are the ones the opening
// animates from.
TEST_F(GateTest, BuildsTheScreenAndHidesWhatTheOpeningBrings) {
    startGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->tag(), 1);
    const auto host = SceneHarness::events("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0]["method"], "logScreen");
    EXPECT_EQ(host[0]["args"], eng::Json::array({"ScenePersetujuan"}));

    EXPECT_EQ(pictureOf(gate->backdrop), "BackdropPilihBenua.png");
    EXPECT_EQ(gate->backdrop->position(), Vec2(512, 384));
    EXPECT_EQ(pictureOf(gate->panel), "PanelPersetujuan.png");
    EXPECT_EQ(gate->panel->position(), Vec2(512, 424));
    // The panel opens in width and the title in height, so each starts at zero on one axis only.
    EXPECT_EQ(gate->panel->scaleX(), 0);
    EXPECT_EQ(pictureOf(gate->title), "TitleKhususOrtu.png");
    EXPECT_EQ(gate->title->position(), Vec2(512, 650));
    EXPECT_EQ(gate->title->scaleY(), 0);
    EXPECT_EQ(gate->title->scaleX(), 1);
    // Columns 202 apart around the centre 512. Each question picture stands right above the answer
    // box of the same place.
    const float xs[3] = {310, 512, 714};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gate->answerBox[i]->position(), Vec2(xs[i], 424));
        EXPECT_FALSE(gate->answerBox[i]->isVisible());
        EXPECT_EQ(gate->questImage[i]->position(), Vec2(xs[i], 523));
        EXPECT_EQ(gate->questImage[i]->scaleX(), 0);
        EXPECT_EQ(pictureOf(gate->questImage[i]), "Quest" + std::to_string(gate->quest[i]) + ".png");
        // -1 marks a place that has no press yet.
        EXPECT_EQ(gate->choice[i], -1);
    }
    EXPECT_EQ(gate->choiceCount, 0);
    EXPECT_EQ(gate->lastChoice, -1);
    EXPECT_EQ(gate->nextScene, 0);
    EXPECT_TRUE(gate->frozen);

    // One row of the button table. Scale is compared on the x axis only.
    struct ButtonCase {
        eng::ImageButton* button;
        const char* picture;
        Vec2 at;
        bool visible;
        float scale;
    };
    // The rows follow the menu's child order. Items start visible at scale 0 because they grow in,
    // while open and undo start hidden at full scale. Open shares the spot (512, 258) with
    // buttonTopi, so the two must not be shown together.
    const std::vector<ButtonCase> buttons = {
        {gate->buttonBack, "ButtonBack1.png", {-30, 800}, true, 1},
        {gate->buttonOpen, "ButtonOpen1.png", {512, 258}, false, 1},
        {gate->buttonPen, "ButtonPen1.png", {221, 258}, true, 0},
        {gate->buttonDasi, "ButtonDasi1.png", {366, 258}, true, 0},
        {gate->buttonTopi, "ButtonTopi1.png", {512, 258}, true, 0},
        {gate->buttonKacaMata, "ButtonKacaMata1.png", {656, 258}, true, 0},
        {gate->buttonJam, "ButtonJam1.png", {801, 258}, true, 0},
        {gate->buttonUndo, "ButtonUndo1.png", {852, 423}, false, 1},
    };
    // Fatal on a mismatch, because the loop below indexes the children by the table's size.
    ASSERT_EQ(gate->menu->children().size(), buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ButtonCase& b = buttons[i];
        EXPECT_EQ(gate->menu->children()[i], b.button) << "menu order at " << i;
        EXPECT_EQ(buttonPicture(b.button), b.picture);
        EXPECT_EQ(b.button->position(), b.at) << b.picture;
        EXPECT_EQ(b.button->isVisible(), b.visible) << b.picture;
        EXPECT_EQ(b.button->scaleX(), b.scale) << b.picture;
    }
    EXPECT_EQ(gate->menu->localZOrder(), 1);
    EXPECT_EQ(gate->menu->position(), Vec2(0, 0));
}

// Each part arrives after its own delay; the scene is idle from 1.5 s.
TEST_F(GateTest, OpeningBringsEachPartAfterItsDelay) {
    startGate();
    // until() takes a time on the run's clock, not a further delay, so the times in a test have to
    // rise.
    h->until(0.85);
    EXPECT_EQ(gate->buttonKacaMata->scaleX(), 0) << "the glasses wait 0.9 s";
    EXPECT_EQ(gate->panel->scaleX(), 0);
    EXPECT_GT(gate->questImage[1]->scaleX(), 0) << "the second question picture starts at 0.8 s";
    EXPECT_EQ(gate->buttonBack->position(), Vec2(-30, 800));
    h->until(1.45);
    EXPECT_TRUE(gate->frozen);
    // Back travels 100 right and 100 down from its start at (-30, 800). The tolerance allows for
    // rounding in the animated move.
    EXPECT_NEAR(gate->buttonBack->position().x, 70, 1e-3);
    EXPECT_NEAR(gate->buttonBack->position().y, 700, 1e-3);
    EXPECT_EQ(gate->title->scaleY(), 0) << "the title waits 1.5 s";
    // 1.45 s and 1.55 s lie on either side of the 1.5 s mark at which the gate stops being frozen.
    h->until(1.55);
    EXPECT_FALSE(gate->frozen);
    h->until(2.0);
    for (eng::ImageButton* b : items()) EXPECT_FLOAT_EQ(b->scaleX(), 1);
    for (eng::Sprite* q : gate->questImage) EXPECT_FLOAT_EQ(q->scaleX(), 1);
    EXPECT_FLOAT_EQ(gate->panel->scaleX(), 1);
    EXPECT_FLOAT_EQ(gate->title->scaleY(), 1);
}

TEST_F(GateTest, FirstTwoItemsAlwaysDifferAndTheThirdMayRepeat) {
    int repeats = 0;
    // Six slots let the item numbers 1 to 5 index directly; slot 0 stays unused.
    std::vector<int> seen(6, 0);
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        startGate(seed);
        EXPECT_NE(gate->quest[0], gate->quest[1]) << "seed " << seed;
        for (int q : gate->quest) {
            // The range checks are fatal so that a bad draw cannot index outside seen.
            ASSERT_GE(q, 1);
            ASSERT_LE(q, 5);
            ++seen[q];
        }
        // Adds at most one per seed: a draw of 2, 4, 4 counts, a draw of 2, 4, 1 does not.
        repeats += gate->quest[2] == gate->quest[0] || gate->quest[2] == gate->quest[1];
    }
    EXPECT_GT(repeats, 0) << "a third item equal to one of the first two is part of the puzzle";
    for (int item = 1; item <= 5; ++item) EXPECT_GT(seen[item], 0) << "item " << item << " never asked";
}

// A repeated third item is answered by pressing it twice; the open button then takes the middle
// place of the items.
TEST_F(GateTest, RepeatedThirdItemIsPressedTwiceAndOpens) {
    // Looks for a draw such as 2, 4, 4, where the last two presses fall on the same button. Each
    // try is a full restart, so the loop leaves gate on the matching seed.
    uint32_t seed = 1;
    for (; seed < 500; ++seed) {
        startGate(seed);
        if (gate->quest[2] == gate->quest[1]) break;
    }
    // Fails here if the search ran out without a match.
    ASSERT_EQ(gate->quest[2], gate->quest[1]);
    h->until(2.0);
    SceneHarness::clearEvents();
    for (int i = 0; i < 3; ++i) {
        pressItem(gate->quest[i]);
        EXPECT_EQ(gate->choiceCount, i + 1);
        EXPECT_EQ(gate->lastChoice, gate->quest[i]);
        EXPECT_TRUE(gate->answerBox[i]->isVisible());
        EXPECT_EQ(pictureOf(gate->answerBox[i]), "UserChoice" + std::to_string(gate->quest[i]) + ".png");
        EXPECT_NE(gate->answerBox[i]->file().find("gfx/UserChoice"), std::string::npos);
    }
    EXPECT_EQ(SceneHarness::timesHeard("touch"), 3);
    EXPECT_TRUE(gate->buttonOpen->isVisible());
    EXPECT_TRUE(gate->buttonUndo->isVisible());
    // The items have to go when the puzzle is solved, as the open button appears in their row.
    for (eng::ImageButton* b : items()) EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(centre(gate->buttonOpen), Vec2(512, 258));
    EXPECT_TRUE(sceneChanges().empty()) << "solving alone does not leave";
}

TEST_F(GateTest, ThreeWrongPressesDisableTheItemsUntilUndo) {
    startGate(3);
    h->until(2.0);
    for (int i = 0; i < 3; ++i) pressItem(wrongItem(i));
    EXPECT_EQ(gate->choiceCount, 3);
    EXPECT_FALSE(gate->buttonOpen->isVisible());
    // A full but wrong answer leaves the items in sight and only disables them, unlike a solved
    // one, which hides them.
    for (eng::ImageButton* b : items()) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    // Pressing any item now changes nothing and makes no sound.
    SceneHarness::clearEvents();
    for (eng::ImageButton* b : items()) press(b);
    EXPECT_EQ(gate->choiceCount, 3);
    EXPECT_TRUE(SceneHarness::played().empty());
    // Saved before the undo, which sets this place back to -1.
    const int third = gate->choice[2];

    press(gate->buttonUndo);
    EXPECT_EQ(gate->choiceCount, 2);
    EXPECT_EQ(gate->choice[2], -1);
    EXPECT_FALSE(gate->answerBox[2]->isVisible());
    EXPECT_EQ(gate->lastChoice, third) << "undo leaves the last press as it was";
    for (eng::ImageButton* b : items()) EXPECT_TRUE(b->isEnabled());
    // The events were cleared before the five dead taps, so the one sound heard is the undo's own.
    EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);

    // Undo all the way: the undo button goes with the last press.
    press(gate->buttonUndo);
    press(gate->buttonUndo);
    EXPECT_EQ(gate->choiceCount, 0);
    EXPECT_FALSE(gate->buttonUndo->isVisible());
    for (eng::Sprite* box : gate->answerBox) EXPECT_FALSE(box->isVisible());
    // Now the right order opens.
    for (int q : gate->quest) pressItem(q);
    EXPECT_TRUE(gate->buttonOpen->isVisible());
}

// Undo from the solved state has to reverse the whole swap: open goes, and the items come back
// both visible and enabled.
TEST_F(GateTest, UndoAfterTheRightAnswerHidesTheOpenButton) {
    startGate(7);
    h->until(2.0);
    for (int q : gate->quest) pressItem(q);
    ASSERT_TRUE(gate->buttonOpen->isVisible());
    press(gate->buttonUndo);
    EXPECT_FALSE(gate->buttonOpen->isVisible());
    for (eng::ImageButton* b : items()) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(b->isEnabled());
    }
    // The first two right presses are kept, so from here only the third place decides whether the
    // gate opens.
    EXPECT_EQ(gate->choiceCount, 2);
    // A wrong third press keeps it closed, the right one opens it again.
    pressItem(wrongItem(2));
    EXPECT_FALSE(gate->buttonOpen->isVisible());
    press(gate->buttonUndo);
    pressItem(gate->quest[2]);
    EXPECT_TRUE(gate->buttonOpen->isVisible());
}

// A right order is not enough when it starts wrong: the match is place by place.
TEST_F(GateTest, RightItemsInAnotherOrderDoNotOpen) {
    // Needs three different items. A draw of 1, 2, 3 is then pressed as 2, 1, 3, which has all the
    // right items but matches in the third place only.
    uint32_t seed = 1;
    for (; seed < 500; ++seed) {
        startGate(seed);
        if (gate->quest[2] != gate->quest[0] && gate->quest[2] != gate->quest[1]) break;
    }
    h->until(2.0);
    pressItem(gate->quest[1]);
    pressItem(gate->quest[0]);
    pressItem(gate->quest[2]);
    EXPECT_FALSE(gate->buttonOpen->isVisible());
    for (eng::ImageButton* b : items()) EXPECT_FALSE(b->isEnabled());
}

TEST_F(GateTest, OpenSlidesThePuzzleOutAndShowsTheSettingsWithoutTransition) {
    startGate(5);
    // Set to true first, so that finding it false at the end proves the way to the settings
    // cleared it.
    CustomVar::bAni = true;
    h->until(2.0);
    for (int q : gate->quest) pressItem(q);
    SceneHarness::clearEvents();
    // Kept past the hand-over, to look at where its parts went.
    const eng::Ref<ScenePersetujuan> keep(gate);
    // Copied before the press, since the slide-out changes the live positions.
    const Vec2 panelAt = gate->panel->position();
    const Vec2 backAt = gate->buttonBack->position();
    press(gate->buttonOpen);
    // The target is set at the press, but the scene is replaced only when the slide-out ends.
    EXPECT_EQ(gate->nextScene, 1);
    EXPECT_TRUE(gate->frozen);
    EXPECT_EQ(SceneHarness::played(), std::vector<std::string>{"sfx/touch.ogg"});
    h->advance(1.2);
    EXPECT_TRUE(sceneChanges().empty()) << "the slide-out takes 1.3 s";
    EXPECT_EQ(SceneHarness::layer<ScenePersetujuan>(), gate);
    // Brings the total to 1.35 s, just past the end of the slide-out.
    h->advance(0.15);
    const auto changes = sceneChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "SceneSettings");
    EXPECT_EQ(changes[0].transition, "none");
    EXPECT_FALSE(CustomVar::bAni);
    // What the gate looked like when it went: everything but back far to the left.
    EXPECT_NEAR(gate->panel->position().x, panelAt.x - 1000, 0.5);
    EXPECT_LT(gate->buttonOpen->position().x, 0);
    for (eng::ImageButton* b : items()) EXPECT_LT(b->position().x, 0);
    EXPECT_EQ(gate->buttonBack->position(), backAt);
    // The change is recorded when it is requested; one more frame makes the settings the running
    // layer.
    h->frames(1);
    ASSERT_NE(SceneHarness::layer<SceneSettings>(), nullptr);
}

// The buttons are live during the opening: back leaves for the menu at once, whether pressed
// or given by the back key, and whatever the puzzle holds.
TEST_F(GateTest, BackDuringTheOpeningAndTheBackKeyReturnToTheMenu) {
    // presses is 0 for none, 3 for three wrong ones and -1 for the right answer; key picks the
    // back key over the button.
    struct Case {
        const char* what;
        double at;
        int presses;
        bool key;
    };
    const std::vector<Case> cases = {
        {"back button while the scene still opens", 1.4, 0, false},
        {"back key at the first frame", 0.0, 0, true},
        {"back key with three wrong presses", 2.0, 3, true},
        {"back button with a solved puzzle", 2.0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGate(11);
        h->until(c.at);
        if (c.presses == 3)
            for (int i = 0; i < 3; ++i) pressItem(wrongItem(i));
        if (c.presses == -1)
            for (int q : gate->quest) pressItem(q);
        SceneHarness::clearEvents();
        // Read before the input, because leaving may alter it.
        const bool wasFrozen = gate->frozen;
        if (c.key)
            h->backKey();
        else
            press(gate->buttonBack);
        // Confirms that the cases at 0.0 s and 1.4 s really hit the gate while it was frozen.
        if (c.at < 1.5) {
            EXPECT_TRUE(wasFrozen);
        }
        // Read with no time advanced, so the change must have been requested by the input itself.
        const auto changes = sceneChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].name, "SceneMenu");
        EXPECT_EQ(changes[0].transition, "slide-in-bottom");
        EXPECT_DOUBLE_EQ(changes[0].duration, 0.75);
        EXPECT_EQ(gate->nextScene, 0);
        EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);
    }
}

// Back while the puzzle slides out toward the settings wins: the menu comes, and the settings'
// pending call is cancelled with the gate's actions.
TEST_F(GateTest, BackDuringTheSlideOutGoesToTheMenuOnly) {
    startGate(2);
    h->until(2.0);
    for (int q : gate->quest) pressItem(q);
    press(gate->buttonOpen);
    h->advance(0.5);
    SceneHarness::clearEvents();
    h->backKey();
    // Together with the 0.5 s before the back key this runs well past the 1.3 s slide-out, so a
    // settings call that was still pending would show up.
    h->advance(2.0);
    const auto changes = sceneChanges();
    ASSERT_GE(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "SceneMenu");
    for (const SceneChange& c : changes) EXPECT_NE(c.name, "SceneSettings");
}

TEST_F(GateTest, NextVisitDrawsAFreshPuzzle) {
    startGate(4);
    h->until(2.0);
    // Leaves one press behind, so that the empty state checked on the next visit means something.
    pressItem(gate->quest[0]);
    // A copy, because the gate that owns quest is replaced below.
    const std::vector<int> firstQuest(gate->quest, gate->quest + 3);
    bool differs = false;
    // A fresh draw can equal the first by chance, there being at most 5 * 4 * 5 = 100 puzzles, so
    // several visits are allowed before the test fails.
    for (int visit = 0; visit < 6 && !differs; ++visit) {
        press(gate->buttonBack);
        // Longer than the 0.75 s slide to the menu, so that transition is over before the gate is
        // opened again.
        h->advance(1.0);
        // The menu is running; come back through the factory as its settings button does.
        eng::Director::replaceScene(ScenePersetujuan::scene());
        h->frames(2);
        gate = SceneHarness::layer<ScenePersetujuan>();
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->choiceCount, 0);
        EXPECT_EQ(gate->lastChoice, -1);
        // The clock runs on across visits, so the wait is counted from now. It lets the opening
        // finish before the next round presses back.
        h->until(h->since() + 2.0);
        differs = !std::equal(firstQuest.begin(), firstQuest.end(), gate->quest);
    }
    EXPECT_TRUE(differs) << "the shared random engine goes on between visits";
}

}  // namespace

// The flag memory game: boards, the preview, turning pairs, scoring, the clock and the ways out.
#include <algorithm>
#include <map>
#include <set>

#include "GamesTest.h"
#include "app/GlobalVar.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/platform/SettingsStore.h"
#include "games/SceneGameTebakGambar.h"
#include "learning/CustomVar.h"

namespace {

// Plays the real memory scene on the harness's own clock, sending taps and keys as a child would
// and then reading the scene's fields, labels and sounds. The order of calls matters: startMemory
// builds the harness and sets m, startGame taps the start picture and waits for the deal, and
// untilPlayable waits out the preview before cards are turned. A card's kartuState is 0 while
// closed, 1 while open and waiting for a partner, and 2 once its pair is found. Tests that need a
// certain board set level and call resetPlay instead of playing up to it. Those that loop drop the
// harness with h.reset() each time round, after which m must not be used until startMemory sets it
// again.
class MemoryTest : public GamesTest {
  protected:
    // The flag bAni is set before the scene starts because the opening depends on it: with false
    // the panels stand in place from the first moment, with true they begin at scale 0.
    SceneGameTebakGambar* startMemory(bool entryAnimation = false) {
        makeHarness("memory");
        CustomVar::bAni = entryAnimation;
        m = h->start<SceneGameTebakGambar>(&SceneGameTebakGambar::scene);
        return m;
    }
    // Taps the start picture once it may be tapped; returns when the first board is dealt.
    double startGame() {
        // A tap before readyToStart is ignored, so the wait has to come first. cardCount is 0
        // until the deal, which makes it the sign that the board exists. The returned time is the
        // base for later calls such as until(dealt + 0.45).
        EXPECT_TRUE(waitFor([&] { return m->readyToStart; }));
        h->tap(512, 384);
        EXPECT_TRUE(waitFor([&] { return m->cardCount > 0; }));
        return h->since();
    }
    // Runs until the child may turn cards.
    // Runs until the child may turn cards and every card of the preview lies flat and closed.
    void untilPlayable() {
        // Taps open at three seconds, while the last cards may still be turning down, so bolehKlik
        // alone is not enough. A closed card is at rest when it has no children and its full width
        // again. Found cards are left out, since they keep their two children for good. The limit
        // of 5 seconds leaves room for the whole preview.
        ASSERT_TRUE(waitFor(
            [&] {
                if (!m->bolehKlik) return false;
                for (int i = 0; i < m->cardCount; ++i)
                    if (m->kartuState[i] == 0 &&
                        (m->card(i)->childCount() != 0 || m->card(i)->scaleX() != m->cardScale))
                        return false;
                return true;
            },
            5));
    }
    // Two cards showing the same picture, or a different one for `other`.
    std::pair<int, int> pair(int except = -1) const {
        // Scans in index order, so the same board gives the same pair until a card is turned. With
        // posisi {3, 7, 3, 7} the result is {0, 2}, and with except = 0 it is {1, 3}. Only the
        // state of i is checked: between turns both cards of a pair are closed or both are found.
        // When no pair is left the result is {-1, -1}, which callers must test before tapping.
        for (int i = 0; i < m->cardCount; ++i)
            for (int j = i + 1; j < m->cardCount; ++j)
                if (m->posisi[i] == m->posisi[j] && m->kartuState[i] == 0 && i != except && j != except)
                    return {i, j};
        return {-1, -1};
    }
    // Card i itself may be in any state; only the card returned has to be closed. The result is -1
    // when each closed card shows the same picture as i.
    int differentFrom(int i) const {
        for (int j = 0; j < m->cardCount; ++j)
            if (m->posisi[j] != m->posisi[i] && m->kartuState[j] == 0) return j;
        return -1;
    }
    // Goes through a real touch at the card's centre, so the scene's own rules decide whether it
    // counts. The checks on ignored taps depend on that.
    void tapCard(int i) { h->tap(m->cardCentre(i)); }
    // Turns a matching pair and waits for its judgement to end.
    void matchOnePair() {
        // The previous judgement may still hold the cards locked, and a tap made then would be
        // lost.
        ASSERT_TRUE(waitFor([&] { return m->bolehKlik; }, 2));
        // Plain copies: clang 14 cannot capture a structured binding in the lambda below.
        const auto found = pair();
        const int a = found.first, b = found.second;
        ASSERT_GE(a, 0);
        tapCard(a);
        tapCard(b);
        // State 2 is set at the judgement, before the cards can be tapped again. That is why the
        // next call starts by waiting for bolehKlik.
        ASSERT_TRUE(waitFor([&] { return m->kartuState[a] == 2; }, 2));
    }

    SceneGameTebakGambar* m = nullptr;
};

TEST_F(MemoryTest, EveryBoardHoldsHalfItsCountOfPicturesTwiceEach) {
    // What a level must deal: the number of cards, their scale, and the places of the first and
    // the last card, which pin down the grid.
    struct Board {
        int level, cards;
        float scale;
        eng::Vec2 first, last;
    };
    const Board boards[] = {
        {1, 4, 0.6f, {347, 514}, {677, 294}},    {2, 6, 0.5f, {242, 520}, {782, 298}},
        {3, 8, 0.45f, {152, 508}, {872, 294}},   {4, 12, 0.375f, {212, 550}, {812, 260}},
        {5, 20, 0.325f, {152, 585}, {872, 225}},
    };
    startMemory();
    startGame();
    // The order is shuffled, so a single deal would prove little. Going round again also puts the
    // four cards of level 1 straight after the twenty of level 5, the step at which leftover cards
    // would show.
    for (int round = 0; round < 20; ++round) {
        for (const Board& b : boards) {
            SCOPED_TRACE(b.level);
            m->level = b.level;
            m->resetPlay();
            ASSERT_EQ(m->cardCount, b.cards);
            EXPECT_EQ(m->cardScale, b.scale);
            // A set drops duplicates, so ten entries can only give a size of 10 if they all
            // differ.
            std::set<int> order(m->gambarIndex, m->gambarIndex + 10);
            EXPECT_EQ(order.size(), 10u) << "a shuffled order of all ten pictures";
            std::map<int, int> times;
            for (int i = 0; i < b.cards; ++i) ++times[m->posisi[i]];
            EXPECT_EQ(int(times.size()), b.cards / 2);
            // The board takes its pictures from the front of the shuffled order: eight cards use
            // gambarIndex[0] to gambarIndex[3], each of them twice.
            for (int k = 0; k < b.cards / 2; ++k) EXPECT_EQ(times[m->gambarIndex[k]], 2) << "pair " << k;
            for (int i = 0; i < b.cards; ++i) {
                eng::Node* card = m->card(i);
                ASSERT_NE(card, nullptr);
                EXPECT_EQ(picture(card), "gfx/KartuTertutup.png");
                EXPECT_EQ(card->scaleY(), b.scale);
                EXPECT_EQ(m->kartuState[i], 0);
            }
            EXPECT_EQ(m->card(0)->position(), b.first);
            EXPECT_EQ(m->card(b.cards - 1)->position(), b.last);
            EXPECT_EQ(m->card(b.cards), nullptr) << "nothing of a larger board is left";
            if (b.level == 5) {
                EXPECT_EQ(times.size(), 10u);
            }
        }
        h->frames(1);
    }
    int cards = 0;
    // Cards carry the tags 212 to 231, twenty in all, enough for the largest board. The comparison
    // adds 1 for each child in that range, and the last deal of the loop was level 5.
    for (eng::Node* child : m->children()) cards += child->tag() >= 212 && child->tag() <= 231;
    EXPECT_EQ(cards, 20) << "each new board replaces the old one";
}

TEST_F(MemoryTest, TheBoardShowsEveryCardThenTurnsThemDownAndOpensAtThreeSeconds) {
    startMemory();
    EXPECT_TRUE(SceneHarness::heard("title_bermain_tebak_gambar"));
    EXPECT_EQ(m->panelTimer->scaleY(), 1);
    EXPECT_EQ(m->startPrompt->scaleX(), 1);
    EXPECT_FALSE(m->readyToStart);
    h->until(0.3);
    EXPECT_TRUE(SceneHarness::heard("quest_bermain_tebak_gambar"));
    h->tap(512, 384);  // before the start picture may be tapped
    EXPECT_EQ(m->cardCount, 0);
    const double dealt = startGame();
    for (eng::Node* child : m->children())
        EXPECT_NE(picture(child), "gfx/Ekspresi1.png") << "the start picture is gone";
    EXPECT_EQ(m->cardCount, 4);
    // The number of children tells the two sides apart: a closed card has none, an open one has
    // two, the open face under tag 0 and the picture under tag 1.
    EXPECT_EQ(m->card(0)->childCount(), 0);
    h->until(dealt + 0.45);
    EXPECT_EQ(m->card(0)->childCount(), 2);
    EXPECT_EQ(m->card(3)->childCount(), 0) << "the last card turns three quarters of a second later";
    tapCard(1);  // nothing is tappable during the preview
    EXPECT_EQ(m->openCount, 0);
    h->until(dealt + 1.2);
    for (int i = 0; i < 4; ++i) {
        eng::Node* card = m->card(i);
        ASSERT_EQ(card->childCount(), 2);
        EXPECT_EQ(picture(card->childByTag(0)), "gfx/KartuTerbuka.png");
        EXPECT_EQ(picture(card->childByTag(1)), std::string("gfx/") + m->gambar[m->posisi[i]]);
        EXPECT_EQ(card->childByTag(1)->scaleX(), 1.0f);
    }
    // Checks at 2.95 and 3.05 seconds close in on the opening at three seconds from both sides.
    h->until(dealt + 2.95);
    EXPECT_FALSE(m->bolehKlik);
    h->until(dealt + 3.05);
    EXPECT_TRUE(m->bolehKlik);
    h->until(dealt + 3.4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->card(i)->childCount(), 0);
    // The clock already runs during the preview: three ticks have taken it from 120 to 117
    // seconds, which is one minute and 57.
    EXPECT_EQ(m->labelTimer->text(), "01:57");
}

TEST_F(MemoryTest, OpenMatchedAndTheFirstCardAgainDoNothingAndPairsScore) {
    startMemory();
    startGame();
    m->level = 3;  // eight cards: room for a wrong pair after a match
    m->resetPlay();
    h->advance(3.6);
    untilPlayable();
    const auto [a, b] = pair();
    const int c = differentFrom(a);
    ASSERT_GE(c, 0);

    // A wrong pair at 0 keeps 0.
    tapCard(a);
    EXPECT_EQ(m->kartuState[a], 1);
    EXPECT_EQ(m->firstCard, a);
    tapCard(a);  // the first card again
    EXPECT_EQ(m->openCount, 1);
    tapCard(c);
    EXPECT_EQ(m->openCount, 2);
    // The second card locks all taps until the pair has been judged and, if wrong, turned back.
    EXPECT_FALSE(m->bolehKlik);
    h->advance(0.6);
    EXPECT_EQ(m->card(c)->childCount(), 2);
    h->advance(0.2);  // judged 0.3 s after the turn
    EXPECT_TRUE(SceneHarness::heard("wrong"));
    EXPECT_EQ(m->score, 0);
    EXPECT_EQ(m->labelScore->text(), "0000");
    // Wrong cards are closed again before the lock opens, so from here on they must be bare and in
    // state 0.
    ASSERT_TRUE(waitFor([&] { return m->bolehKlik; }, 1));
    EXPECT_EQ(m->card(a)->childCount(), 0);
    EXPECT_EQ(m->card(c)->childCount(), 0);
    EXPECT_EQ(m->kartuState[a], 0);

    // A matching pair: 10 points, both stay open, and further taps on them do nothing.
    matchOnePair();
    EXPECT_EQ(m->score, 10);
    EXPECT_EQ(m->labelScore->text(), "0010");
    // All eight cards were closed again, so pair() inside matchOnePair found the same a and b as
    // before. That is what lets this line check b by its old index.
    EXPECT_EQ(m->kartuState[b], 2);
    // With the lock open, the taps below can only be refused because the cards are already found.
    ASSERT_TRUE(waitFor([&] { return m->bolehKlik; }, 1));
    tapCard(a);
    tapCard(b);
    EXPECT_EQ(m->openCount, 0);
    EXPECT_EQ(m->card(a)->childCount(), 2);

    // A wrong pair now costs 2.
    const int x = differentFrom(pair().first);
    // Nothing was turned since the line above, so pair() names the same card both times and x is
    // sure to show another picture than y. The score then goes from 10 to 8.
    const int y = pair().first;
    ASSERT_GE(x, 0);
    tapCard(x);
    tapCard(y);
    h->advance(1);
    EXPECT_EQ(m->score, 8);
    EXPECT_EQ(m->labelScore->text(), "0008");
}

TEST_F(MemoryTest, FiveBoardsWithoutAWrongPairGiveTwoHundredFiftyAndThreeStars) {
    startMemory();
    startGame();
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(m->level, level);
        untilPlayable();
        for (int p = 0; p < m->cardCount / 2; ++p) matchOnePair();
        if (level < 5) {
            // The old board ends with each card in state 2, so a closed card 0 together with the
            // higher level shows that the new board has been dealt.
            ASSERT_TRUE(waitFor([&] { return m->level == level + 1 && m->kartuState[0] == 0; }, 2));
        }
    }
    // The boards hold 2 + 3 + 4 + 6 + 10 = 25 pairs, at 10 points each.
    EXPECT_EQ(m->score, 250);
    EXPECT_EQ(m->labelScore->text(), "0250");
    ASSERT_TRUE(waitFor([&] { return !scenes().empty() && scenes().back()["name"] == "SceneResult"; }, 2));
    EXPECT_EQ(GlobalVar::resultsGame, 1);
    EXPECT_EQ(GlobalVar::resultsScore, 250);
    EXPECT_EQ(GlobalVar::resultsStar, 3);
}

TEST_F(MemoryTest, APairJudgedInTheLastSecondStillCounts) {
    startMemory();
    startGame();
    untilPlayable();
    // Leaves one tick on the clock, so the time runs out within a second instead of after two
    // minutes.
    m->timeLeft = 1;
    ASSERT_TRUE(waitFor([&] { return m->timeLeft == 0; }, 1.1));
    EXPECT_TRUE(SceneHarness::heard("timering"));
    EXPECT_EQ(m->labelTimer->text(), "00:00");
    EXPECT_EQ(m->nextScene, 1);
    EXPECT_TRUE(m->bolehKlik) << "the cards stay live";
    // The result scene follows the end of the time only after a delay, and the whole pair has to
    // be turned and judged inside it.
    matchOnePair();
    EXPECT_EQ(m->score, 10);
    ASSERT_TRUE(waitFor([&] { return !scenes().empty() && scenes().back()["name"] == "SceneResult"; }, 1));
    EXPECT_EQ(scenes().back()["transition"], "none");
    EXPECT_EQ(GlobalVar::resultsScore, 10);
    // The stars do not need a high score: 10 points without a wrong pair earn the same three as
    // the full 250.
    EXPECT_EQ(GlobalVar::resultsStar, 3);
}

TEST_F(MemoryTest, TheClockShowsMinutesAndSecondsAndTicksInTheLastTen) {
    // before is the time left when the tick comes and shown is what the label reads after it. The
    // rows sit at the edges: 60 drops to 59 and loses its minute, 11 drops to 10 in silence, and
    // 10 drops to 9 with the first tick sound.
    struct Tick {
        int before;
        const char* shown;
        bool tick;
    };
    const Tick ticks[] = {{120, "01:59", false}, {71, "01:10", false}, {70, "01:09", false},
                          {61, "01:00", false},  {60, "00:59", false}, {11, "00:10", false},
                          {10, "00:09", true},   {2, "00:01", true},   {1, "00:00", true}};
    startMemory();
    startGame();
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.before);
        SceneHarness::clearEvents();
        m->timeLeft = t.before;
        // Calling the tick directly moves the clock by one step without running any frames, so no
        // scheduled tick can come in between.
        m->updateTimer(1);
        EXPECT_EQ(m->labelTimer->text(), t.shown);
        EXPECT_EQ(SceneHarness::heard("timetick"), t.tick);
        EXPECT_EQ(SceneHarness::heard("timering"), t.before == 1);
    }
}

TEST_F(MemoryTest, EntryAnimationAndClosingFollowWhereTheGameCameFrom) {
    struct Case {
        bool animated;
        // The closing animation makes up the difference: 1.7 - 1.1 = 0.6 seconds.
        double resultAfter;  // from the last match
    };
    for (const Case c : {Case{false, 1.1}, Case{true, 1.7}}) {
        SCOPED_TRACE(c.animated);
        startMemory(c.animated);
        EXPECT_EQ(m->panelScore->scaleY(), c.animated ? 0 : 1);
        EXPECT_EQ(m->buttonBack->scaleX(), c.animated ? 0 : 1);
        h->until(0.7);
        EXPECT_EQ(m->buttonBack->scaleX(), c.animated ? 0 : 1);
        EXPECT_FALSE(m->readyToStart);
        h->until(1.05);
        EXPECT_EQ(m->panelScore->scaleY(), 1);
        EXPECT_EQ(m->readyToStart, !c.animated);
        h->until(1.55);
        EXPECT_TRUE(m->readyToStart);
        startGame();
        // Level 5 is the last board, so finding its ten pairs ends the game.
        m->level = 5;
        m->resetPlay();
        untilPlayable();
        for (int p = 0; p < 10; ++p) matchOnePair();
        // matchOnePair returns at the judgement.
        const double last = h->since();
        ASSERT_TRUE(
            waitFor([&] { return !scenes().empty() && scenes().back()["name"] == "SceneResult"; }, 3));
        EXPECT_NEAR(h->since() - last, c.resultAfter, 0.05);
        h.reset();
    }
}

TEST_F(MemoryTest, BackLeavesAtOnceWithoutResultsInEveryState) {
    for (const std::string state : {"opening", "preview", "playing", "time up"}) {
        SCOPED_TRACE(state);
        startMemory(true);
        if (state != "opening") startGame();
        if (state == "playing") untilPlayable();
        if (state == "time up") {
            m->timeLeft = 1;
            ASSERT_TRUE(waitFor([&] { return m->timeLeft == 0; }, 1.1));
        }
        // Values this game would not write itself, so any write to the results would show in the
        // checks below.
        GlobalVar::resultsGame = 7;
        GlobalVar::resultsScore = 77;
        GlobalVar::resultsStar = 5;
        SceneHarness::clearEvents();
        // The button on the screen and the back key must both lead out the same way, so each is
        // used in some of the states.
        if (state == "playing")
            h->tap(centre(m->buttonBack));
        else
            h->backKey();
        EXPECT_FALSE(CustomVar::bAni);
        auto sc = scenes();
        ASSERT_EQ(sc.size(), 1u) << "no closing animation";
        EXPECT_EQ(sc[0]["name"], "ScenePilihPermainan");
        EXPECT_EQ(sc[0]["transition"], "tiles-bottom-left");
        EXPECT_TRUE(SceneHarness::heard("touch"));
        EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/theme.ogg"});
        // Long enough for a pending result scene to arrive after the time ran out; leaving must
        // have cancelled it.
        h->advance(3);
        EXPECT_EQ(scenes().size(), 1u);
        EXPECT_EQ(GlobalVar::resultsGame, 7);
        EXPECT_EQ(GlobalVar::resultsScore, 77);
        EXPECT_EQ(GlobalVar::resultsStar, 5);
        h.reset();
    }
}

}  // namespace

// Space on a focused card turns it as a tap does, and a found pair leaves the keys' reach.
TEST_F(MemoryTest, SpaceOnAFocusedCardTurnsItAndAFoundPairLeavesTheFocusCycle) {
    startMemory();
    startGame();
    untilPlayable();
    const auto found = pair();
    const int a = found.first, b = found.second;
    ASSERT_GE(a, 0);
    eng::FocusManager& focus = eng::Director::runningScene()->focus();
    // Fetches the list of targets anew on each call, because a found pair drops out of it during
    // the test.
    auto isTarget = [&](int i) {
        const auto t = focus.targets();
        return std::find(t.begin(), t.end(), m->card(i)) != t.end();
    };
    EXPECT_TRUE(isTarget(a));
    SceneHarness::clearEvents();
    focus.focus(m->card(a));
    h->key(eng::kKeySpace);
    EXPECT_EQ(m->kartuState[a], 1);
    h->frames(1);  // the turn's first step plays its sound
    EXPECT_EQ(SceneHarness::timesHeard("kartu01"), 1);
    EXPECT_EQ(m->openCount, 1);
    focus.focus(m->card(a));  // the open card: pressing it again does nothing, as a tap would
    h->key(eng::kKeyEnter);
    EXPECT_EQ(m->openCount, 1);
    h->frames(20);
    focus.focus(m->card(b));
    // The first card was turned with Space and this one with Enter, so both keys are shown to
    // work.
    h->key(eng::kKeyEnter);
    EXPECT_EQ(m->kartuState[b], 1);
    ASSERT_TRUE(waitFor([&] { return m->kartuState[a] == 2; }, 2));
    EXPECT_FALSE(isTarget(a));
    EXPECT_FALSE(isTarget(b));
    EXPECT_EQ(SceneHarness::timesHeard("star"), 1);
    EXPECT_EQ(m->score, 10);
}

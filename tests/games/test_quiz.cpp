// The quick flag quiz: the start, the questions, answers, the replay button, the clock and the
// ways out.
#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

#include "BuildPaths.h"
#include "GamesTest.h"
#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "app/Words.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"

namespace {

using Triple = std::tuple<int, int, int>;

// Reads the three numbers of a flag out of its picture path: "gfx/Bendera/3/5/16.png" gives (3, 5,
// 16). A null node or one that is no sprite gives (0, 0, 0), and sscanf leaves the numbers after
// the first mismatch at 0, so a missing flag shows up as a failed comparison and not as a crash.
Triple flagOf(const eng::Node* n) {
    const auto* s = dynamic_cast<const eng::Sprite*>(n);
    Triple t{0, 0, 0};
    if (s)
        std::sscanf(s->file().c_str(), "gfx/Bendera/%d/%d/%d.png", &std::get<0>(t), &std::get<1>(t),
                    &std::get<2>(t));
    return t;
}

// Draws from a fixed list (then 0), so a test can deal any question it likes.
struct Script {
    // Zero-based values, handed out in the order in which the quiz asks for them.
    std::vector<int> draws;
    size_t next = 0;
    // Once the list is used up, next stays where it is and the answer is 0, so a quiz that draws
    // more often than the test foresaw never reads past the end.
    int operator()() { return next < draws.size() ? draws[next++] : 0; }
};

// Starts the quiz in a fresh harness and steps it to the first open question. q is a plain pointer
// into the running scene, so tests read what they need from it before h.reset().
class QuizTest : public GamesTest {
  protected:
    // A test that starts several quizzes resets h itself between them: makeHarness constructs the
    // new harness before the assignment destroys the one still held in h.
    SceneTebakCepat* startQuiz(bool entryAnimation = false) {
        makeHarness("quiz");
        // Set before the scene is started, because the scene already differs right after its
        // start: the timer panel stands at y 1516 with the animation and at 716 without.
        CustomVar::bAni = entryAnimation;
        q = h->start<SceneTebakCepat>(&SceneTebakCepat::scene);
        return q;
    }
    // Taps the start picture once it may be tapped and runs until the first question is open;
    // returns the moment the game began (afterMulai).
    double startGame() {
        // bolehKlik is waited for twice: it is true while the start picture may be tapped, false
        // after that tap, and true again once the flags are open. The wait for belumMulai in
        // between gives the moment that is returned. These are EXPECT checks because gtest allows
        // ASSERT only in functions that return void.
        EXPECT_TRUE(waitFor([&] { return q->bolehKlik; }));
        h->tap(512, 384);
        EXPECT_TRUE(waitFor([&] { return !q->belumMulai; }));
        const double began = h->since();
        EXPECT_TRUE(waitFor([&] { return q->bolehKlik; }));
        return began;
    }
    // The flags carry the tags 1 to 3 from left to right, the same numbers that correctPosition
    // uses.
    eng::Node* flag(int tag) const { return q->childByTag(tag); }
    // Any flag but the right one: with the right one at 1 it is flag 2, with the right one at 2 or
    // 3 it is flag 1.
    eng::Node* wrongFlag() const { return flag(q->correctPosition == 1 ? 2 : 1); }
    // In the same order as the numbers in a flag's path, so it compares directly with flagOf.
    Triple answer() const { return {q->answerBenua, q->answerBagian, q->answerNegara}; }

    SceneTebakCepat* q = nullptr;
};

// Runs the opening both ways. With the animation the timer panel starts 800 units too high (1516
// instead of 716) and the back button at scale 0; without it both are in place at once.
TEST_F(QuizTest, BuildsItsScreenAndOpensWithOrWithoutTheEntryAnimation) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        startQuiz(animated);
        EXPECT_TRUE(q->frozen);
        EXPECT_EQ(q->nextScene, -1);
        EXPECT_TRUE(SceneHarness::heard("title_bermain_tepat_cepat"));
        EXPECT_FALSE(q->questionBox->isVisible());
        EXPECT_EQ(q->questionBox->rotationSkewX(), 90);
        EXPECT_EQ(q->labelQuestion->text(), "Loading...");
        EXPECT_EQ(q->labelTimer->text(), "00:00");
        EXPECT_EQ(q->labelScore->text(), "000");
        EXPECT_FALSE(q->buttonReplay->isEnabled());
        EXPECT_EQ(q->buttonReplay->scaleX(), 0);
        EXPECT_EQ(q->panelTimer->position(), animated ? eng::Vec2(557, 1516) : eng::Vec2(557, 716));
        EXPECT_EQ(q->buttonBack->scaleX(), animated ? 0 : 1);
        // By 0.52 s both openings have reached the same layout, so the checks from here on no
        // longer depend on animated.
        h->until(0.52);
        expectAt(q->panelTimer, {557, 716});
        expectAt(q->panelScore, {778, 716});
        EXPECT_EQ(q->buttonBack->scaleX(), 1);
        h->until(0.8);
        EXPECT_EQ(q->startPrompt->scaleX(), 1);
        EXPECT_TRUE(q->bolehKlik);
        EXPECT_TRUE(q->frozen) << "the replay button opens with the first question only";
        h.reset();
    }
}

TEST_F(QuizTest, TouchesBeforeThePromptDoNothingAndTheClockStartsWithItsTap) {
    startQuiz();
    // Still too early for the prompt: this tap must neither start the game nor make the touch
    // sound.
    h->until(0.3);
    h->tap(512, 384);
    EXPECT_TRUE(q->belumMulai);
    EXPECT_FALSE(SceneHarness::heard("touch"));
    h->until(0.9);
    ASSERT_TRUE(q->bolehKlik);
    // A tap that misses the prompt leaves bolehKlik true, so the prompt can still be tapped
    // afterwards.
    h->tap(100, 100);  // beside the prompt
    EXPECT_TRUE(q->bolehKlik);
    EXPECT_FALSE(SceneHarness::heard("touch"));
    h->advance(5);  // waiting costs no time on the clock
    EXPECT_FALSE(q->isScheduled("updateTimer"));
    EXPECT_EQ(q->labelTimer->text(), "00:00");

    h->tap(512, 384);
    EXPECT_TRUE(SceneHarness::heard("touch"));
    EXPECT_FALSE(q->bolehKlik);
    EXPECT_EQ(q->timeLeft, 60);
    ASSERT_TRUE(waitFor([&] { return !q->belumMulai; }));
    const double began = h->since();
    EXPECT_TRUE(q->isScheduled("updateTimer"));
    EXPECT_TRUE(q->questionBox->isVisible());
    // The two checks at 0.95 s and 1.05 s enclose the first tick, which comes one second after the
    // game began and not one second after the tap.
    h->until(began + 0.95);
    EXPECT_EQ(q->timeLeft, 60);
    h->until(began + 1.05);
    EXPECT_EQ(q->timeLeft, 59);
    EXPECT_EQ(q->labelTimer->text(), "00:59");
}

// Calls resetSoal directly, so hundreds of random questions are checked without playing through
// the answers between them.
TEST_F(QuizTest, EveryQuestionOffersThreeDifferentCountriesWithTheRightOneWhereItSays) {
    startQuiz();
    startGame();
    std::set<int> continents;
    for (int i = 0; i < 400; ++i) {
        q->resetSoal();
        // Nineteen of twenty questions are checked without a frame after the deal, so flags, text
        // and voice numbers must already agree when resetSoal returns.
        if (i % 20 == 0) h->frames(1);
        const Triple a = answer(), t1 = flagOf(flag(1)), t2 = flagOf(flag(2)), t3 = flagOf(flag(3));
        // All three pairs are compared, since two unequal neighbours alone would still allow the
        // first and third flag to be the same.
        ASSERT_TRUE(t1 != t2 && t2 != t3 && t1 != t3) << "question " << i;
        ASSERT_EQ(flagOf(flag(q->correctPosition)), a);
        for (const Triple& t : {t1, t2, t3}) {
            const auto [b, k, n] = t;
            ASSERT_TRUE(CountryCatalogue::isValid(b, k, n)) << b << "/" << k << "/" << n;
        }
        const auto [b, k, n] = a;
        continents.insert(b);
        ASSERT_EQ(q->labelQuestion->text(),
                  std::string("Manakah bendera negara ") + CountryCatalogue::namaNegara(b, k, n) + "?");
        // The voice has its own three numbers. They must match the answer, or the child would hear
        // one country and read another.
        ASSERT_EQ(std::make_tuple(q->voiceBenua, q->voiceBagian, q->voiceNegara), a);
    }
    EXPECT_EQ(continents.size(), 5u);
    // The last question (i = 399) had no frame after it, as 399 % 20 is 19, so its flags still
    // have their starting scale of 0.
    for (int tag = 1; tag <= 3; ++tag) {
        EXPECT_EQ(flag(tag)->position(), eng::Vec2(tag == 1 ? 164 : tag == 2 ? 512 : 860, 450));
        EXPECT_EQ(flag(tag)->scaleX(), 0) << "a fresh question's flags grow from nothing";
    }
    // Counts over all children because childByTag returns a single node: an old flag left behind
    // with the same tag would go unnoticed by the checks above.
    int flags = 0;
    for (eng::Node* child : q->children()) flags += child->tag() >= 1 && child->tag() <= 3;
    EXPECT_EQ(flags, 3) << "the previous question's flags are gone";
}

// Needs no running scene, since pertanyaan is static and takes the name and the language as
// arguments. The asset root and the words are reset at the end so that later tests do not inherit
// them.
TEST(QuizQuestion, WordingFollowsTheLanguage) {
    // The question is a word of the catalogues in the built tree; the name goes where each
    // language puts it.
    eng::Files::setAssetRoot(buildpaths::assetDir);
    Words::reset();
    struct Case {
        int language;
        const char* nama;
        const char* question;
    };
    // Besides the word order these cover the edges: an unknown language number falls back to the
    // wording of language 0, an empty name leaves a gap in the sentence, and French keeps its
    // space before the question mark.
    const Case cases[] = {
        {0, "Angola", "Manakah bendera negara Angola?"},
        {1, "Angola", "Which is the flag of Angola?"},
        {1, "Democratic Republic of the Congo", "Which is the flag of Democratic Republic of the Congo?"},
        {99, "Angola", "Manakah bendera negara Angola?"},  // a language the game does not have
        {Languages::fromCode("de"), "Angola", "Welche Flagge hat Angola?"},
        {Languages::fromCode("fr"), "Angola", "Quel est le drapeau de Angola ?"},
        {1, "", "Which is the flag of ?"},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneTebakCepat::pertanyaan(c.nama, c.language), c.question);
    Words::reset();
    eng::Files::reset();
}

TEST_F(QuizTest, InEnglishTheQuestionNamesTheCountryInEnglishAsTheVoiceAsksIt) {
    makeHarness("quiz_en");
    // The language is set between the harness and the start of the scene, which is why the steps
    // of startQuiz are written out here.
    GlobalVar::language = 1;
    CustomVar::bAni = false;
    q = h->start<SceneTebakCepat>(&SceneTebakCepat::scene);
    startGame();
    std::set<std::string> asked;
    for (int i = 0; i < 200; ++i) {
        // Cleared for each question; otherwise the prompt recorded for an earlier one would
        // satisfy the wasPlayed check below.
        eng::EventStream::clearRecorded();
        q->resetSoal();
        const auto [b, k, n] = answer();
        const char* name = CountryCatalogue::namaNegara(b, k, n, 1);
        // Checked before use, because building a std::string from a null pointer is undefined.
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(q->labelQuestion->text(), std::string("Which is the flag of ") + name + "?");
        asked.insert(name);
        h->frames(1);
        ASSERT_TRUE(SceneHarness::wasPlayed("sfx/voices_en/quest.ogg")) << "question " << i;
    }
    // Shows that the loop met many different names and did not pass on a handful of countries
    // dealt again and again.
    EXPECT_GT(asked.size(), 50u);
    EXPECT_EQ(q->labelQuestion->text().find("Manakah"), std::string::npos);
}

// One scripted question: the draws fed to the quiz and the flags expected from left to right.
struct Deal {
    const char* what;
    std::vector<int> draws;
    Triple left, middle, right;
};

TEST_F(QuizTest, EqualDrawsAreReplacedAlsoInTheRegionOfOneCountry) {
    // The last draw places the right flag: 0 left, 1 middle, 2 right; the two others follow it in
    // turn, wrapping round to the left. In the region of three, the draws 1, 0, 0 give (2, 1, 1).
    // The second flag draws the same and then 1, giving country 2. The third draws the same, then
    // 0 (equals the first), 1 (equals the second) and 2, giving country 3. The final 0 puts the
    // right flag on the left.
    const Deal deals[] = {
        // Every draw 0: all three land on Australia (1, 1, 1).
        {"all in (1, 1), right on the left", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1}, {1, 2, 1}, {2, 1, 1}},
        {"all in (1, 1), right in the middle",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         {2, 1, 1},
         {1, 1, 1},
         {1, 2, 1}},
        {"all in (1, 1), right on the right",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
         {1, 2, 1},
         {2, 1, 1},
         {1, 1, 1}},
        // (2, 1, 1) three times: the others draw their country again until it differs from both.
        {"a region of three", {1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 2, 0}, {2, 1, 1}, {2, 1, 2}, {2, 1, 3}},
    };
    startQuiz();
    startGame();
    for (const Deal& d : deals) {
        SCOPED_TRACE(d.what);
        // Each deal gets a new Script that starts at its first draw, so nothing is left over from
        // the deal before. It goes in after startGame, whose own question is drawn at random.
        // TearDown removes it.
        GameRandom::setSource(Script{d.draws});
        q->resetSoal();
        EXPECT_EQ(flagOf(flag(1)), d.left);
        EXPECT_EQ(flagOf(flag(2)), d.middle);
        EXPECT_EQ(flagOf(flag(3)), d.right);
        EXPECT_EQ(flagOf(flag(q->correctPosition)), answer());
    }
}

TEST_F(QuizTest, ThePromptIsFollowedByTheCountrysNameUnlessATapComesFirst) {
    startQuiz();
    const double began = startGame();
    const std::string name = "bendera/" + std::to_string(q->answerBenua) + "/" +
                             std::to_string(q->answerBagian) + "/" + std::to_string(q->answerNegara);
    EXPECT_TRUE(SceneHarness::heard("quest"));
    // The name is due 2.8 s after the game began; the checks at 2.75 s and 2.85 s enclose that
    // moment.
    h->until(began + 2.75);
    EXPECT_FALSE(SceneHarness::heard(name));
    h->until(began + 2.85);
    EXPECT_TRUE(SceneHarness::heard(name));
    h.reset();

    startQuiz();
    const double again = startGame();
    h->until(again + 1.0);
    // A wrong answer is used because it keeps the question: the country looked up at the end is
    // still the one whose name would have been spoken at 2.8 s.
    h->tap(centre(wrongFlag()));
    h->until(again + 4.0);
    EXPECT_FALSE(SceneHarness::heard("bendera/" + std::to_string(q->answerBenua) + "/" +
                                     std::to_string(q->answerBagian) + "/" +
                                     std::to_string(q->answerNegara)));
}

// Follows the timeline after the tap: points at 1.1 s, the old flags shrunk to nothing by 1.45 s,
// the new question at 1.5 s, and its box turned in fully by 1.8 s. Each check sits just before or
// just after one of these moments.
TEST_F(QuizTest, ARightAnswerScoresAfterAMomentThenTheNextQuestionComes) {
    startQuiz();
    startGame();
    // Kept to recognise the old question later. After the change only the address is compared; the
    // node itself is not read again.
    eng::Node* right = flag(q->correctPosition);
    const eng::Vec2 at = right->position();
    SceneHarness::clearEvents();
    h->tap(centre(right));
    const double tapped = h->since();
    EXPECT_TRUE(SceneHarness::heard("touch"));
    EXPECT_TRUE(SceneHarness::heard("star"));
    EXPECT_FALSE(q->bolehKlik);
    EXPECT_TRUE(q->frozen);
    EXPECT_FALSE(q->buttonReplay->isEnabled());
    h->frames(1);
    EXPECT_EQ(q->rightMark->position(), at);
    EXPECT_GT(q->rightMark->localZOrder(), 2) << "the mark is brought to the front";
    h->until(tapped + 1.05);
    EXPECT_EQ(q->score, 0);
    EXPECT_EQ(right->scaleX(), 0.5f);
    h->until(tapped + 1.15);
    EXPECT_EQ(q->score, 10);
    // The score is written without leading zeros, unlike the "000" of the opening.
    EXPECT_EQ(q->labelScore->text(), "10");
    h->until(tapped + 1.45);
    EXPECT_EQ(flag(1)->scaleX(), 0);
    EXPECT_EQ(q->childByTag(q->correctPosition), right) << "still the old question";
    h->until(tapped + 1.55);
    EXPECT_NE(q->childByTag(q->correctPosition), right);
    // Flipped in again for the new question: from 270 to 360 in 0.3 s.
    EXPECT_GT(q->questionBox->rotationSkewX(), 270);
    EXPECT_LT(q->questionBox->rotationSkewX(), 360);
    h->until(tapped + 1.85);
    EXPECT_FLOAT_EQ(q->questionBox->rotationSkewX(), 360);
}

TEST_F(QuizTest, AWrongAnswerCostsTwoNeverBelowZeroAndTheQuestionStays) {
    struct Case {
        int before, after, again;
    };
    // The middle case shows the floor: 1 - 2 ends at 0, not -1. The last one shows that a second
    // mistake on the same question costs two again: 8, 6, 4.
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{8, 6, 4}}) {
        SCOPED_TRACE(c.before);
        startQuiz();
        startGame();
        // Set directly, which saves playing up to each starting score.
        q->score = c.before;
        const Triple asked = answer();
        eng::Node* wrong = wrongFlag();
        h->tap(centre(wrong));
        EXPECT_TRUE(SceneHarness::heard("wrong"));
        const double tapped = h->since();
        h->until(tapped + 1.05);
        EXPECT_EQ(q->score, c.before);
        h->until(tapped + 1.15);
        EXPECT_EQ(q->score, c.after);
        EXPECT_EQ(q->labelScore->text(), std::to_string(c.after));
        EXPECT_FALSE(q->bolehKlik);
        // The deduction comes at 1.1 s and the flags open again at 1.35 s, so by 1.4 s the same
        // flag can be tapped once more.
        h->until(tapped + 1.4);
        ASSERT_TRUE(q->bolehKlik);
        EXPECT_EQ(answer(), asked);
        // The very same node, not a new flag with the same tag: a wrong answer rebuilds nothing.
        EXPECT_EQ(q->childByTag(wrong->tag()), wrong);
        h->tap(centre(wrong));
        h->advance(1.2);
        EXPECT_EQ(q->score, c.again);
        h.reset();
    }
}

TEST_F(QuizTest, TheReplayButtonIsLockedUntilASecondAfterTheQuestionOpensAndAfterEachUse) {
    startQuiz();
    startGame();
    // The lock is counted from here, the moment the flags open, and not from the start of the
    // game.
    const double open = h->since();
    const std::string name = "bendera/" + std::to_string(q->answerBenua) + "/" +
                             std::to_string(q->answerBagian) + "/" + std::to_string(q->answerNegara);
    // Past the spoken name, so only the replay says it again.
    h->until(open + 0.9);
    // Empties the record so that the silence of the locked button can be told from sounds made
    // earlier.
    SceneHarness::clearEvents();
    h->tap(centre(q->buttonReplay));
    EXPECT_FALSE(SceneHarness::heard(name));
    EXPECT_FALSE(SceneHarness::heard("touch"));
    h->until(open + 1.05);
    EXPECT_TRUE(q->buttonReplay->isEnabled());
    h->tap(centre(q->buttonReplay));
    EXPECT_EQ(SceneHarness::timesHeard(name), 1);
    EXPECT_TRUE(SceneHarness::heard("touch"));
    EXPECT_TRUE(q->frozen);
    const double used = h->since();
    h->until(used + 0.9);
    // Calling the callback goes round the button's own enabled state, so this shows that the
    // callback checks the lock itself.
    q->ButtonReplayCallback(q->buttonReplay);  // even a direct call is refused while locked
    EXPECT_EQ(SceneHarness::timesHeard(name), 1);
    h->until(used + 1.05);
    h->tap(centre(q->buttonReplay));
    EXPECT_EQ(SceneHarness::timesHeard(name), 2);

    // An answer locks it again until a second after the next question opened.
    h->advance(1.1);
    h->tap(centre(flag(q->correctPosition)));
    EXPECT_FALSE(q->buttonReplay->isEnabled());
    ASSERT_TRUE(waitFor([&] { return q->bolehKlik; }));
    const double next = h->since();
    h->until(next + 0.95);
    EXPECT_FALSE(q->buttonReplay->isEnabled());
    h->until(next + 1.05);
    EXPECT_TRUE(q->buttonReplay->isEnabled());
}

// The clock shows 60 minus the number of ticks, so tick 60 brings 00:00 and the game still runs;
// tick 61 finds nothing left and ends it.
TEST_F(QuizTest, TheLastTenSecondsTickAndTheSixtyFirstTickEndsTheGame) {
    startQuiz();
    eng::SettingsStore::setInt("HighTebakCepat", 40);
    const double began = startGame();
    h->until(began + 50.5);
    EXPECT_EQ(q->labelTimer->text(), "00:10");
    EXPECT_EQ(SceneHarness::timesHeard("timetick"), 0);
    std::vector<std::string> shown;
    for (int s = 51; s <= 60; ++s) {
        // Just after tick s. At s = 51 the label reads 00:09 and one timetick has been heard, at s
        // = 60 it reads 00:00 and ten have.
        h->until(began + s + 0.02);
        shown.push_back(q->labelTimer->text());
        EXPECT_EQ(SceneHarness::timesHeard("timetick"), s - 50) << shown.back();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"00:09", "00:08", "00:07", "00:06", "00:05", "00:04", "00:03",
                                               "00:02", "00:01", "00:00"}));
    EXPECT_FALSE(SceneHarness::heard("timering"));
    // Answer right now; the points would come 1.1 s later, after the time is up.
    h->tap(centre(flag(q->correctPosition)));
    // The tap came at about 60.02 s, so its points would be due at about 61.12 s, a tenth of a
    // second after the end at 61 s.
    h->until(began + 61.02);
    EXPECT_TRUE(SceneHarness::heard("timering"));
    EXPECT_EQ(q->nextScene, 1);
    EXPECT_FALSE(q->bolehKlik);
    EXPECT_FALSE(q->isScheduled("updateTimer"));
    EXPECT_EQ(SceneHarness::timesHeard("timetick"), 10);
    // Cleared so that the moment of writing can be seen: still 0 at 62.4 s, and 2 at 62.6 s once
    // the result scene has been requested.
    GlobalVar::resultsGame = 0;
    h->until(began + 62.4);
    EXPECT_GT(q->panelTimer->position().y, 716) << "the closing moves the panels out";
    EXPECT_EQ(GlobalVar::resultsGame, 0);
    SceneHarness::clearEvents();
    h->until(began + 62.6);
    const auto sc = scenes();
    ASSERT_EQ(sc.size(), 1u);
    EXPECT_EQ(sc[0]["name"], "SceneResult");
    EXPECT_EQ(sc[0]["transition"], "none");
    EXPECT_EQ(GlobalVar::resultsGame, 2);
    EXPECT_EQ(GlobalVar::resultsScore, 0) << "the late answer does not count";
    EXPECT_EQ(GlobalVar::resultsStar, 0);
    EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/theme.ogg"});
}

TEST_F(QuizTest, AnAnswerCountsOnlyIfItsPointsComeBeforeTheTimeIsUp) {
    // The game ends at the first tick that finds no time left; the points come 1.1 s after the tap.
    struct Case {
        int timeLeft, score, stars;
    };
    // With 0 left, the next tick is at most a second away and ends the game before the points at
    // 1.1 s. With 1 left, that tick uses up the last second and the one after it ends the game, so
    // the 10 points arrive in time.
    for (const Case c : {Case{0, 0, 0}, Case{1, 10, 3}}) {
        SCOPED_TRACE(c.timeLeft);
        startQuiz();
        startGame();
        q->timeLeft = c.timeLeft;
        h->tap(centre(flag(q->correctPosition)));
        ASSERT_TRUE(
            waitFor([&] { return !scenes().empty() && scenes().back()["name"] == "SceneResult"; }, 5));
        EXPECT_EQ(GlobalVar::resultsScore, c.score);
        EXPECT_EQ(GlobalVar::resultsStar, c.stars);
        h.reset();
    }
}

TEST_F(QuizTest, FlagsThatOpenAfterTheTimeIsUpTakeNoTap) {
    startQuiz();
    startGame();
    // A score above zero makes the deduction visible, which the floor at 0 would otherwise hide.
    q->score = 20;
    q->timeLeft = 0;
    // A wrong answer now: its feedback ends after the time is up and would open the flags again.
    h->tap(centre(wrongFlag()));
    const double tapped = h->since();
    // Between the reopening (1.35 s) and the start of the closing (1.7 s).
    h->until(tapped + 1.5);
    EXPECT_EQ(q->nextScene, 1);
    EXPECT_FALSE(q->bolehKlik);
    h->tap(centre(flag(q->correctPosition)));
    ASSERT_TRUE(waitFor([&] { return !scenes().empty() && scenes().back()["name"] == "SceneResult"; }, 2));
    // 20 less the 2 for the wrong answer. Had the second tap been taken as a right answer, 10 more
    // could have been added.
    EXPECT_EQ(GlobalVar::resultsScore, 18);
}

TEST_F(QuizTest, BackLeadsToTheChooserInEveryStateAndNeverWritesResults) {
    const char* states[] = {"opening", "waiting", "playing", "time up"};
    // Held as std::string so that the comparisons with == below compare the text and not the
    // addresses of two literals.
    for (const std::string state : states) {
        SCOPED_TRACE(state);
        startQuiz(true);
        if (state != "opening") {
            ASSERT_TRUE(waitFor([&] { return q->bolehKlik; }));
        }
        if (state == "playing" || state == "time up") startGame();
        if (state == "time up") {
            q->timeLeft = 0;
            ASSERT_TRUE(waitFor([&] { return q->nextScene == 1; }, 2));
            // Well inside the pause between the end of the game and the change to the results, so
            // Back has to win over a change that is already on its way.
            h->advance(0.5);
        }
        // Marker values the quiz would not leave behind, as it writes 2 for resultsGame; if they
        // are still there at the end, nothing was written.
        GlobalVar::resultsGame = 7;
        GlobalVar::resultsScore = 77;
        GlobalVar::resultsStar = 5;
        SceneHarness::clearEvents();
        // The playing state leaves by the button on the screen, the others by the back key, so
        // both ways are covered.
        if (state == "playing")
            h->tap(centre(q->buttonBack));
        else
            h->backKey();
        auto sc = scenes();
        ASSERT_EQ(sc.size(), 1u);
        EXPECT_EQ(sc[0]["name"], "ScenePilihPermainan");
        EXPECT_EQ(sc[0]["transition"], "tiles-bottom-left");
        EXPECT_DOUBLE_EQ(sc[0]["duration"].get<double>(), 0.5);
        EXPECT_TRUE(SceneHarness::heard("touch"));
        EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/theme.ogg"});
        // Longer than the roughly 1.5 s from the end of the game to the results, so in the "time
        // up" state a change still pending would show up here. The list is fetched again
        // afterwards because sc is a copy.
        h->advance(3);  // the old scene's leftovers lead nowhere else
        sc = scenes();
        EXPECT_EQ(sc.size(), 1u);
        EXPECT_EQ(GlobalVar::resultsGame, 7);
        EXPECT_EQ(GlobalVar::resultsScore, 77);
        EXPECT_EQ(GlobalVar::resultsStar, 5);
        h.reset();
    }
}

}  // namespace

// A key press on a flag is the tap on it: the same sounds at the same moments after it, the same
// points; and where the quiz ignores a tap (an answer still showing) it ignores the key as well.
TEST_F(QuizTest, EnterOnAFocusedFlagDoesWhatATapOnItDoes) {
    struct Case {
        const char* what;
        bool right;
        double after;  // seconds after a first right answer; 0 = no first answer
    };
    const Case cases[] = {{"right", true, 0}, {"wrong", false, 0}, {"while the answer shows", true, 0.5}};
    // Plays one case in a fresh quiz, by tap or by key, and returns every sound with its time
    // after the press, together with the score. Two runs can then be compared although each deals
    // its own random question.
    auto play = [&](const Case& c, bool byKey) {
        startQuiz();
        startGame();
        if (c.after > 0) {
            h->tap(centre(flag(q->correctPosition)));
            h->advance(c.after);
        }
        eng::Node* f = c.right ? flag(q->correctPosition) : wrongFlag();
        SceneHarness::clearEvents();
        // In harness time. Below, t0 is taken off the time of each event to bring it to the same
        // clock, and then this moment, so the times count from the press.
        const double at = h->since();
        if (byKey) {
            eng::Director::runningScene()->focus().focus(f);
            h->key(eng::kKeyEnter);
        } else {
            h->tap(centre(f));
        }
        // Long enough to take in the points at 1.1 s and the change of question at 1.5 s.
        h->advance(1.6);
        std::vector<std::string> heard;
        for (const eng::Json& e : SceneHarness::events("sound")) {
            char when[32];
            std::snprintf(when, sizeof when, "%.3f ", e["t"].get<double>() - h->t0() - at);
            heard.push_back(when + e["op"].get<std::string>() + " " + e.value("path", ""));
        }
        // Copied before the harness, and the scene with it, goes away.
        const int score = q->score;
        h.reset();
        return std::make_pair(heard, score);
    };
    for (const Case& c : cases) {
        const auto tapped = play(c, false);
        const auto keyed = play(c, true);
        EXPECT_EQ(keyed.first, tapped.first) << c.what;
        EXPECT_EQ(keyed.second, tapped.second) << c.what;
        // Equal lists alone would also match if neither press did anything. The touch sound tells
        // whether the tap was taken: it must be there in the first two cases and missing while an
        // answer is showing.
        const bool answered = std::any_of(tapped.first.begin(), tapped.first.end(), [](const std::string& s) {
            return s.find("sfx/touch.ogg") != std::string::npos;
        });
        EXPECT_EQ(answered, c.after == 0) << c.what;  // the case shows what it claims to show
    }
}

// Keys only: the first key of the quiz shows the start face, never Back, so "Right, Enter" starts
// the game. After every right answer the focus goes to the new question's middle flag; Enter
// pressed again and again meanwhile neither leaves the quiz nor answers for the child.
TEST_F(QuizTest, KeysStartTheGameAndEveryNewQuestionFocusesItsMiddleFlag) {
    startQuiz();
    eng::FocusManager& focus = eng::Director::runningScene()->focus();
    h->key(eng::kKeyRight);  // during the opening: only Back is there, and it is never first
    EXPECT_EQ(focus.focused(), nullptr);
    ASSERT_TRUE(waitFor([&] { return q->bolehKlik; }));
    h->key(eng::kKeyRight);
    EXPECT_EQ(focus.focused(), q->startPrompt);
    h->key(eng::kKeyEnter);
    // Both conditions are needed: bolehKlik alone is also true while the start face is waiting.
    ASSERT_TRUE(waitFor([&] { return !q->belumMulai && q->bolehKlik; }));
    EXPECT_EQ(focus.focused(), flag(2)) << "the first question starts on its middle flag";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int before = q->score;
        focus.focus(flag(q->correctPosition));
        h->key(eng::kKeyEnter);
        // Enter mashed through the right answer's show and the next question's arrival.
        for (int i = 0; i < 16; ++i) {
            // Sixteen presses an eighth of a second apart cover 2 s, which reaches past the points
            // at 1.1 s and the new question at 1.5 s.
            h->advance(0.125);
            h->key(eng::kKeyEnter);
        }
        ASSERT_TRUE(waitFor([&] { return q->bolehKlik; }));
        EXPECT_EQ(q->nextScene, -1);
        // The same layer object as at the start, so the quiz was neither replaced nor started
        // anew.
        EXPECT_EQ(SceneHarness::layer<SceneTebakCepat>(), q) << "the quiz was left";
        EXPECT_GE(q->score, before + 10 - 2 * 16);
        EXPECT_EQ(focus.focused(), flag(2)) << "the new question's middle flag";
    }
}

// Every country of every region can be asked: the draws of a region cover exactly its
// countries in the catalogue. Asia's fifth region (Asia Barat) has 16; its 16th was never asked.
TEST_F(QuizTest, EveryCountryOfEveryRegionCanBeAsked) {
    startQuiz();
    for (int b = 1; b <= CountryCatalogue::kJumlahBenua; ++b)
        for (int k = 1; k <= CountryCatalogue::jumlahBagian(b); ++k) {
            SCOPED_TRACE(std::to_string(b) + "/" + std::to_string(k));
            std::set<int> drawn;
            // Enough draws to make a miss practically impossible: if the draws are even, one given
            // country out of 16 stays out of all 2000 with a chance of (15/16)^2000, less than one
            // in 10^50.
            for (int i = 0; i < 2000; ++i) drawn.insert(q->randomNegara(b, k));
            const int count = CountryCatalogue::jumlahNegara(b, k);
            ASSERT_GT(count, 0);
            // Together with the two checks below this proves the exact set: count different whole
            // numbers, the lowest 1 and the highest count, leave no gap and nothing outside the
            // catalogue.
            EXPECT_EQ(int(drawn.size()), count);
            EXPECT_EQ(*drawn.begin(), 1);
            EXPECT_EQ(*drawn.rbegin(), count);
        }
    EXPECT_EQ(CountryCatalogue::jumlahNegara(3, 5), 16);
}

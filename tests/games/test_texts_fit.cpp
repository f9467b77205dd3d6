// Every text the quiz asks and every country and region name the learning scene shows, in both
// languages, fits the box of the label that shows it (after shrinking to fit). The labels are the
// scenes' own, so their font, size and box are the ones the player sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "GamesTest.h"
#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "app/Words.h"
#include "engine/platform/Files.h"
#include "engine/core/Label.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"
#include "learning/SceneBelajar.h"

namespace {

struct Texts {
    const char* language;
    std::vector<std::string> questions, countries, regions;
};

// Every text of one language as the scenes form it: the names the catalogue gives in that
// language and the question the quiz builds around each.
Texts texts(const char* code, int language) {
    Texts t{code, {}, {}, {}};
    for (int b = 1; b <= CountryCatalogue::kJumlahBenua; ++b)
        for (int k = 1; k <= CountryCatalogue::jumlahBagian(b); ++k) {
            t.regions.push_back(CountryCatalogue::namaBagian(b, k, language));
            for (int n = 1; n <= CountryCatalogue::jumlahNegara(b, k); ++n) {
                const char* name = CountryCatalogue::namaNegara(b, k, n, language);
                t.questions.push_back(SceneTebakCepat::pertanyaan(name, language));
                t.countries.push_back(name);
            }
        }
    return t;
}

Texts TextsOf(const char* code, int language) {
    return texts(code, language);
}

Texts indonesian() {
    return texts("id", 0);
}

Texts english() {
    return texts("en", 1);
}

class TextsFitTest : public GamesTest {
  protected:
    // A language whose letters the game's face lacks has its own face in the tree
    // (fonts/<code>/, made from assets/catalogue/faces.tsv): its labels are measured in it; the
    // others in the game's. At least the five languages of other scripts have one.
    static void expectFace(eng::Label* label, int language) {
        ASSERT_NE(label, nullptr);
        const std::string code = Languages::code(language);
        const bool own = eng::Files::exists("fonts/" + code + "/Dimbo.ttf");
        if (code == "ru" || code == "ar" || code == "hi" || code == "zh" || code == "ja") {
            EXPECT_TRUE(own) << "no face of its own for " << code;
        }
        const std::string want = own ? "fonts/" + code + "/Dimbo.ttf" : "fonts/Dimbo.ttf";
        EXPECT_NE(label->resolvedFont().find(want), std::string::npos) << label->resolvedFont();
    }

    // Each text on the label: it must not overflow the box.
    static void expectAllFit(eng::Label* label, const std::vector<std::string>& texts, const char* what) {
        ASSERT_NE(label, nullptr);
        for (const std::string& text : texts) {
            label->setText(text);
            EXPECT_FALSE(label->overflowsBox())
                << what << " \"" << text << "\" is " << label->textSize().width << " x "
                << label->textSize().height << " at size " << label->shownFontSize() << " in a box of "
                << label->dimensions().width << " x " << label->dimensions().height;
        }
    }
};

TEST_F(TextsFitTest, EveryQuestionAndEveryNameFitsItsLabelInEveryLanguage) {
    for (int language = 0; language < Languages::count(); ++language) {
        // The questions are words of the built catalogues: read them from the built tree.
        h.reset();
        eng::Files::setAssetRoot(buildpaths::assetDir);
        Words::reset();
        const Texts texts = language == 0 ? indonesian() : language == 1 ? english()
                                                                         : TextsOf(Languages::code(language), language);
        SCOPED_TRACE(texts.language);
        if (language == 1) {
            ASSERT_EQ(texts.questions[0], "Which is the flag of Australia?");
        }
        ASSERT_EQ(texts.countries.size(), size_t(CountryCatalogue::kTotalNegara));
        ASSERT_EQ(texts.regions.size(), 20u);

        makeHarness("texts_fit_quiz");
        // The labels are measured in the face the language is drawn in (its own where the
        // game's face lacks its letters).
        GlobalVar::language = language;
        SceneTebakCepat* quiz = h->start<SceneTebakCepat>(&SceneTebakCepat::scene);
        ASSERT_NE(quiz, nullptr);
        expectFace(quiz->labelQuestion, language);
        expectAllFit(quiz->labelQuestion, texts.questions, "question");

        h.reset();  // the old run's clean-up must not follow the new run's set-up
        makeHarness("texts_fit_learning");
        GlobalVar::language = language;
        CustomVar::stateBenua = 2;
        CustomVar::stateBagian = 2;
        CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(2, 2);
        SceneBelajar* learning = h->start<SceneBelajar>(&SceneBelajar::scene);
        ASSERT_NE(learning, nullptr);
        expectFace(learning->labelNegara, language);
        expectAllFit(learning->labelNegara, texts.countries, "country");
        expectAllFit(learning->labelBagian, texts.regions, "region");
    }
}

// The quiz's own question for the longest name: built by the scene, it fits on the panel.
TEST_F(TextsFitTest, TheLongestQuestionTheQuizBuildsFits) {
    makeHarness("texts_fit_question");
    SceneTebakCepat* quiz = h->start<SceneTebakCepat>(&SceneTebakCepat::scene);
    ASSERT_NE(quiz, nullptr);
    // (4, 2, 6) is "Republik Demokratik Kongo": draws 3, 1, 5 give continent 4, region 2, country
    // 6; the two other choices are (1, 1, 1) and its fixed replacement (2, 1, 1); position 2.
    std::vector<int> draws = {3, 1, 5, 0, 0, 0, 0, 0, 0, 1};
    size_t next = 0;
    GameRandom::setSource([&] { return next < draws.size() ? draws[next++] : 0; });
    quiz->resetSoal();
    ASSERT_EQ(quiz->labelQuestion->text(), "Manakah bendera negara Republik Demokratik Kongo?");
    EXPECT_FALSE(quiz->labelQuestion->overflowsBox());
    EXPECT_LT(quiz->labelQuestion->shownFontSize(), quiz->labelQuestion->fontSize());
    EXPECT_EQ(quiz->labelQuestion->lines().size(), 1u);
}

}  // namespace

// The quiz's clock and score (Dimbo 30 in boxes of 100 x 30, whose line is 35 high) show at their
// full size: nothing of one line is cut off by a box a little lower than the font's line height.
TEST_F(TextsFitTest, TheQuizClockAndScoreKeepTheirFullSize) {
    makeHarness("texts_fit_clock");
    SceneTebakCepat* quiz = h->start<SceneTebakCepat>(&SceneTebakCepat::scene);
    ASSERT_NE(quiz, nullptr);
    for (eng::Label* label : {quiz->labelTimer, quiz->labelScore})
        for (const char* text : {"00:00", "01:00", "00:59", "0", "120", "9990"}) {
            label->setText(text);
            EXPECT_FLOAT_EQ(label->shownFontSize(), 30) << text;
            EXPECT_FALSE(label->overflowsBox()) << text;
        }
}

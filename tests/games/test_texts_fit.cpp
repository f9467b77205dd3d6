// Every text the quiz asks and every country and region name the learning scene shows, in both
// languages, fits the box of the label that shows it (after shrinking to fit). The labels are the
// scenes' own, so their font, size and box are the ones the player sees. Indonesian comes from
// the game's name tables; English from the asset tree's name tables (the English voices).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GamesTest.h"
#include "engine/core/Label.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"
#include "learning/SceneBelajar.h"

namespace {

// Rows of a tab-separated table of the asset sources, comments skipped.
std::vector<std::vector<std::string>> readTable(const std::string& name) {
    std::ifstream in(std::string(KB_CATALOGUE_DIR) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string c; std::getline(cellsIn, c, '\t');) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

struct Texts {
    const char* language;
    std::vector<std::string> questions, countries, regions;
};

Texts indonesian() {
    Texts t{"id", {}, {}, {}};
    for (int b = 1; b <= CountryCatalogue::kJumlahBenua; ++b)
        for (int k = 1; k <= CountryCatalogue::jumlahBagian(b); ++k) {
            t.regions.push_back(CountryCatalogue::namaBagian(b, k));
            for (int n = 1; n <= CountryCatalogue::jumlahNegara(b, k); ++n) {
                t.questions.push_back(std::string("Manakah bendera negara ") +
                                      CountryCatalogue::namaNegaraKuis(b, k, n) + "?");
                t.countries.push_back(CountryCatalogue::namaNegara(b, k, n));
            }
        }
    return t;
}

Texts english() {
    Texts t{"en", {}, {}, {}};
    std::string prompt;
    for (const auto& row : readTable("prompts.tsv"))
        if (row.size() >= 4 && row[0] == "sfx/quest") prompt = row[3];
    EXPECT_FALSE(prompt.empty()) << "the English question prompt";
    // display_en: the English name as the screen shows it (the spoken one may be spelt for the voice)
    for (const auto& row : readTable("countries.tsv")) {
        if (row.size() < 8) continue;
        t.questions.push_back(prompt + " " + row[7] + "?");
        t.countries.push_back(row[7]);
    }
    for (const auto& row : readTable("regions.tsv"))
        if (row.size() >= 5) t.regions.push_back(row[4]);
    return t;
}

class TextsFitTest : public GamesTest {
  protected:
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

TEST_F(TextsFitTest, EveryQuestionAndEveryNameFitsItsLabelInBothLanguages) {
    for (const Texts& texts : {indonesian(), english()}) {
        SCOPED_TRACE(texts.language);
        h.reset();
        ASSERT_EQ(texts.countries.size(), size_t(CountryCatalogue::kTotalNegara));
        ASSERT_EQ(texts.regions.size(), 20u);

        makeHarness("texts_fit_quiz");
        SceneTebakCepat* quiz = h->start<SceneTebakCepat>(&SceneTebakCepat::scene);
        ASSERT_NE(quiz, nullptr);
        expectAllFit(quiz->labelQuestion, texts.questions, "question");

        h.reset();  // the old run's clean-up must not follow the new run's set-up
        makeHarness("texts_fit_learning");
        CustomVar::stateBenua = 2;
        CustomVar::stateBagian = 2;
        CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(2, 2);
        SceneBelajar* learning = h->start<SceneBelajar>(&SceneBelajar::scene);
        ASSERT_NE(learning, nullptr);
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

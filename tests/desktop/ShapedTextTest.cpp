// Lines in the scripts the game's own face lacks, measured by FontMetrics (which the layout and
// the fit tests use) against SDL_ttf's drawing as the text cache sets it up (the line's script
// and direction). The faces are Debian's Noto files the asset build reduces for each language.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/FontMetrics.h"
#include "engine/core/TextScript.h"

namespace {

using namespace eng;

struct Line {
    const char* what;
    const char* font;
    const char* text;
};

const Line kLines[] = {
    {"Latin", "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "Which is the flag of Chad?"},
    {"Cyrillic", "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "Где флаг страны Россия?"},
    // joined, right to left: each letter takes its initial, medial or final form
    {"Arabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", "أين علم المملكة العربية السعودية؟"},
    // conjuncts (द्व, क्ष) and vowel signs placed around their consonant
    {"Devanagari", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf", "दक्षिण-पूर्व एशिया महाद्वीप"},
    {"Chinese", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "哪一面是中国的国旗？"},
};

class ShapedText : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TTF_Init() != 0) GTEST_SKIP() << TTF_GetError();
        int major = 0, minor = 0, patch = 0;
        TTF_GetHarfBuzzVersion(&major, &minor, &patch);
        if (major == 0 && minor == 0) GTEST_SKIP() << "this SDL_ttf has no shaper";
    }
    void TearDown() override {
        FontMetrics::reset();
        TTF_Quit();
    }
};

TEST_F(ShapedText, EveryScriptIsMeasuredAsWideAsItIsDrawn) {
    for (const Line& l : kLines) {
        SCOPED_TRACE(l.what);
        TTF_Font* font = TTF_OpenFont(l.font, 40);
        ASSERT_NE(font, nullptr) << l.font << ": " << TTF_GetError();
        const TextScript script = TextScript::of(l.text);
        TTF_SetFontScriptName(font, script.tag);
        TTF_SetFontDirection(font, script.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        int drawn = 0, height = 0;
        ASSERT_EQ(TTF_SizeUTF8(font, l.text, &drawn, &height), 0);
        const float measured = FontMetrics::lineWidth(l.font, 40, l.text);
        // The drawing is hinted to whole pixels, the measure is not: a few pixels over a line.
        EXPECT_NEAR(measured, float(drawn), std::max(3.0f, 0.02f * float(drawn))) << l.text;
        TTF_CloseFont(font);
    }
}

TEST(TextScriptOf, TheFirstLetterOfAKnownScriptDecidesTheLineAndItsDirection) {
    struct Case {
        const char* text;
        const char* tag;
        bool rtl;
    } cases[] = {
        {"Kipra", "Latn", false},
        {"", "Latn", false},
        {"188 دولة", "Arab", true},  // digits first: the line is still Arabic, right to left
        {"12 – Россия", "Cyrl", false},
        {"महाद्वीप", "Deva", false},
        {"こっきを", "Hira", false},
        {"中国", "Hani", false},
        {"Chad (تشاد)", "Latn", false},
    };
    for (const Case& c : cases) {
        const TextScript s = TextScript::of(c.text);
        EXPECT_STREQ(s.tag, c.tag) << c.text;
        EXPECT_EQ(s.rightToLeft, c.rtl) << c.text;
    }
}

}  // namespace

#pragma once
// What the letters of a line are, for shaping and wrapping: the writing system a line is in (its
// ISO 15924 tag, as the shaper names scripts) and whether it reads right to left, and where a
// line of Chinese or Japanese may break (between any two of its characters, as those scripts
// use no spaces). Shared by the measuring (FontMetrics, Label) and the drawing (the backends'
// text caches), so a line is measured as it is drawn.
#include <cstdint>
#include <string>

namespace eng {

class TextScript {
  public:
    const char* tag = "Latn";
    bool rightToLeft = false;

    // The script of the line's first letter of a known script ("Arab", "Hebr", "Deva", "Cyrl",
    // "Grek", "Hani", "Hira", "Kana", "Hang", "Thai", else "Latn"): every line the game shows is
    // in one script, with digits and punctuation that take its direction.
    static TextScript of(const std::string& utf8);
    // Next code point of UTF-8 text from byte i (advanced past it); a malformed byte counts as
    // one U+FFFD.
    static uint32_t nextCodePoint(const std::string& s, size_t& i);
    // A line may break between these two characters with no space there: beside an ideograph,
    // a kana or a full-width form, unless `after` is punctuation that may not start a line (a
    // full stop, a closing bracket, a small kana) or `before` opens a bracket.
    static bool mayBreakBetween(uint32_t before, uint32_t after);
};

}  // namespace eng

/*
 * Works out from UTF-8 text which script it is written in and whether it runs right to left, and
 * tells where a line may break between two characters. The script comes from decoding code points
 * one by one until the first that is a Latin letter or falls in the script table. The break test
 * takes code points already decoded and keeps no state.
 */
#include "engine/core/TextScript.h"

namespace eng {
namespace {

struct Range {
    uint32_t first, last;
    const char* tag;
    bool rtl;
};

// The ranges do not overlap, so their order does not affect the result.
constexpr Range kScripts[] = {
    {0x0370, 0x03FF, "Grek", false}, {0x0400, 0x052F, "Cyrl", false}, {0x0590, 0x05FF, "Hebr", true},
    {0x0600, 0x06FF, "Arab", true},  {0x0750, 0x077F, "Arab", true},  {0x08A0, 0x08FF, "Arab", true},
    {0x0900, 0x097F, "Deva", false}, {0x0E00, 0x0E7F, "Thai", false}, {0x1100, 0x11FF, "Hang", false},
    {0x3040, 0x309F, "Hira", false}, {0x30A0, 0x30FF, "Kana", false}, {0x3400, 0x4DBF, "Hani", false},
    {0x4E00, 0x9FFF, "Hani", false}, {0xAC00, 0xD7AF, "Hang", false}, {0xF900, 0xFAFF, "Hani", false},
    {0xFB1D, 0xFB4F, "Hebr", true},  {0xFB50, 0xFDFF, "Arab", true},  {0xFE70, 0xFEFF, "Arab", true},
};

bool isWide(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Closing marks and small kana that stay with the character before them.
bool noLineStart(uint32_t cp) {
    switch (cp) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1F: case 0xFF01: case 0xFF1A:
        case 0xFF1B: case 0x300D: case 0x300F: case 0x3009: case 0x300B: case 0xFF09: case 0x3011:
        case 0x30FC: case 0x30FB: case 0x3063: case 0x30C3: case 0x3083: case 0x3085: case 0x3087:
        case 0x30E3: case 0x30E5: case 0x30E7: case 0x3041: case 0x3043: case 0x3045: case 0x3047:
        case 0x3049: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9:
            return true;
        default:
            return false;
    }
}

bool noLineEnd(uint32_t cp) {
    return cp == 0x300C || cp == 0x300E || cp == 0x3008 || cp == 0x300A || cp == 0xFF08 || cp == 0x3010;
}

}  // namespace

// Needs i below s.size(). Each call moves i forward by at least one byte, so a loop over broken
// text still ends.
uint32_t TextScript::nextCodePoint(const std::string& s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text gives U+FFFD: with E3 81 as the last two bytes,
    // extra is 2 and i + 2 equals the size.
    if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a possible start.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

TextScript TextScript::of(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = nextCodePoint(utf8, i);
        // Digits, spaces and punctuation match nothing and are passed over, so "12 Я" gives Cyrl,
        // while "A Я" stops at the A with the default result.
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0x24F)) return {};
        for (const Range& r : kScripts)
            if (cp >= r.first && cp <= r.last) return {r.tag, r.rtl};
    }
    return {};
}

bool TextScript::mayBreakBetween(uint32_t before, uint32_t after) {
    return (isWide(before) || isWide(after)) && !noLineStart(after) && !noLineEnd(before);
}

}  // namespace eng

// The UTF-8 / UTF-16 conversion on its own, over the boundaries of the encoding.
#include <gtest/gtest.h>

#include "engine/jni/JniString.h"

using eng::JniString;

// Each row pairs raw bytes with the exact UTF-16 units expected. Malformed input costs one U+FFFD
// per rejected byte, not one per sequence: F4 90 80 80 gives four, while the valid byte after a
// lone 80 survives as 0x61.
TEST(JniStringConversion, Utf8ToUtf16Boundaries) {
    struct Case {
        const char* name;
        std::string in;
        std::vector<jchar> out;
    } cases[] = {
        {"empty", "", {}},
        {"ascii", "Az", {0x41, 0x7A}},
        {"two bytes max", "\xDF\xBF", {0x7FF}},
        {"three bytes min", "\xE0\xA0\x80", {0x800}},
        {"last BMP", "\xEF\xBF\xBF", {0xFFFF}},
        {"first astral", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {"last code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"overlong three", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"lone continuation",
         "\x80"
         "a",
         {0xFFFD, 0x61}},
        {"cut at end", "a\xF0\x9F\x98", {0x61, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"interrupted", "\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}},
        {"NUL kept", std::string("\0", 1), {0}},
        {"F8 lead", "\xF8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JniString::utf8ToUtf16(c.in), c.out);
    }
}

TEST(JniStringConversion, Utf16RoundTripOfValidTextIsExact) {
    // The explicit length 4 keeps both NUL bytes; built from the bare literal, the string would
    // end after "a" and the round trip would never meet a zero unit.
    const std::string texts[] = {"", "Kipra Bendera", std::string("a\0\0b", 4),
                                 "\xE2\x82\xAC \xF0\x9F\x87\xAE\xF0\x9F\x87\xA9",
                                 "\xF4\x8F\xBF\xBF\xEF\xBF\xBF"};
    for (const std::string& t : texts) {
        const auto units = JniString::utf8ToUtf16(t);
        EXPECT_EQ(JniString::utf16ToUtf8(units.data(), units.size()), t);
        EXPECT_EQ(JniString::sanitizeUtf8(t), t);
    }
}

TEST(JniStringConversion, SanitizeReplacesEachBadByte) {
    // The literal is split because b is a hex digit: written together, \xFEb would be read as one
    // escape.
    EXPECT_EQ(JniString::sanitizeUtf8("a\xFF\xFE"
                                      "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    // ED BF BF has the shape of a three-byte sequence but would decode to U+DFFF, a surrogate, so
    // each of its bytes is replaced.
    EXPECT_EQ(JniString::sanitizeUtf8("\xED\xBF\xBF"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

/*
 * Converts text between UTF-8 and the UTF-16 units that Java strings hold, replacing malformed
 * input with U+FFFD instead of failing. UTF-8 input passes through decodeOne, which yields one
 * code point at a time, and UTF-8 output is written by appendUtf8. The Java-facing calls only move
 * units across JNI and leave the conversion to these helpers. Nothing is shared between calls.
 */
#include "engine/jni/JniString.h"

#include <cstdint>

namespace eng {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i]; advances i. Overlong forms, surrogates, values above
// U+10FFFF and truncated sequences give U+FFFD and consume one byte, so the rest of the text
// resynchronises on the next byte.
char32_t decodeOne(std::string_view s, size_t& i) {
    // The caller must pass i < s.size(). The cast to unsigned matters because char may be signed,
    // which would break the range tests below.
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        // The lead byte gives the length, its own payload bits and the smallest value that needs
        // this length. For E2 82 AC: len 3, cp 0x2, then 0x82, then 0x20AC, which is above min
        // 0x800 and accepted.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Checked before any continuation byte is read, so the loop below stays inside the view.
    if (i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Catches well-shaped but forbidden values: C0 80 decodes to 0, below min 0x80, so it gives
    // U+FFFD, and the leftover 80 then gives a second one.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(len);
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::vector<jchar> JniString::utf8ToUtf16(std::string_view utf8) {
    std::vector<jchar> out;
    // No sequence yields more units than it has bytes (four bytes give two units), so the vector
    // does not grow again.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = decodeOne(utf8, i);
        if (cp >= 0x10000) {
            // Above U+FFFF the value is split into two 10-bit halves: U+1F600 leaves 0xF600,
            // giving 0xD83D and 0xDE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (v >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
    }
    return out;
}

std::string JniString::utf16ToUtf8(const jchar* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char32_t u = units[i];
        // The bound on i + 1 is tested before the next unit is read, so a high surrogate at the
        // end falls through to the replacement branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Reverses the split in utf8ToUtf16: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra ++i then skips the low half.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Decodes and re-encodes, so valid text comes back unchanged. The result may outgrow the input,
// since one bad byte becomes the three bytes of U+FFFD.
std::string JniString::sanitizeUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) appendUtf8(out, decodeOne(utf8, i));
    return out;
}

// Uses NewString because NewStringUTF expects modified UTF-8, which encodes U+0000 and characters
// above U+FFFF differently. The result is a local reference, or null with a Java exception pending
// if creation fails.
jstring JniString::toJava(JNIEnv* env, std::string_view utf8) {
    const std::vector<jchar> units = utf8ToUtf16(utf8);
    // data() of an empty vector may be null, so an empty text passes the address of this unit with
    // length 0.
    static const jchar kNone = 0;
    return env->NewString(units.empty() ? &kNone : units.data(), static_cast<jsize>(units.size()));
}

std::string JniString::fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize n = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(n));
    // Copies the units into our buffer, so there is nothing to release afterwards.
    if (n > 0) env->GetStringRegion(text, 0, n, units.data());
    return utf16ToUtf8(units.data(), units.size());
}

}  // namespace eng

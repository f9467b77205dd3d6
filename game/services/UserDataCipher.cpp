/*
 * Writes text as signed decimal tokens, each followed by a separator, and reads them back with the
 * same key. Encrypting needs a key at least as long as the text, while decrypting starts a shorter
 * key over.
 */
#include "services/UserDataCipher.h"

#include <cassert>
#include <cstdint>
#include <cstdio>

std::string UserDataCipher::encrypt(const std::string& plain, const std::string& key,
                                    const SeparatorSource& next) {
    assert(plain.size() <= key.size());
    std::string out;
    out.reserve(plain.size() * 4);
    char number[8];
    for (size_t i = 0; i < plain.size(); ++i) {
        // For example, 65 XOR key byte 200 is 137, written as -119. decrypt keeps the low eight
        // bits of -119, which are 137 again, and XOR with 200 gives 65.
        const auto v = static_cast<int8_t>(static_cast<uint8_t>(plain[i]) ^ static_cast<uint8_t>(key[i]));
        std::snprintf(number, sizeof number, "%d", int(v));
        out += number;
        out += next();
    }
    return out;
}

std::string UserDataCipher::decrypt(const std::string& text, const std::string& key) {
    std::string out;
    // An empty key would make the modulo below divide by zero.
    if (key.empty()) return out;
    // A token never needs more than "-128"; longer digit runs come only from damaged entries and
    // are clamped instead of overflowing.
    long long value = 0;
    bool negative = false;
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (value < 100000) value = value * 10 + (c - '0');
            continue;
        }
        // The look back at the previous character matters for a token of value 0: in "0-5" the
        // minus ends the token 0 and is not the sign of 5.
        const bool tokenStart =
            value == 0 && !negative && (i == 0 || !(text[i - 1] >= '0' && text[i - 1] <= '9'));
        if (c == '-' && tokenStart && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            negative = true;
            continue;
        }
        const long long v = negative ? -value : value;
        const uint8_t k = static_cast<uint8_t>(key[n % key.size()]);
        out += static_cast<char>(static_cast<uint8_t>(static_cast<uint64_t>(v) ^ k));
        value = 0;
        negative = false;
        ++n;
    }
    // Digits at the end with no separator after them add no byte.
    return out;
}

#pragma once
// The protected store's cipher, without any store or key source: one token per plain byte,
// the decimal of (plain XOR key) as a signed 8-bit number followed by one non-digit separator.
//
// Reading: any non-digit ends a token, except a "-" that starts a token and is followed by a
// digit, which is the number's sign. Separators written here are never "-", so text written
// from ASCII reads exactly as before; bytes of 128 and more (UTF-8 paths, key bytes of the
// super key) now read back instead of turning their sign into an extra character.
#include <functional>
#include <string>

class UserDataCipher {
  public:
    using SeparatorSource = std::function<char()>;

    // Caller checks plain.size() <= key.size() (an assert guards it).
    static std::string encrypt(const std::string& plain, const std::string& key, const SeparatorSource& next);
    static std::string decrypt(const std::string& text, const std::string& key);
};

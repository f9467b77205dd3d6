#include "services/UserDataCipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kKey = "k3Y!zq0~";

char fixedO() {
    return 'O';
}

TEST(UserDataCipher, KnownTokensForAsciiText) {
    // 'a'^'k' = 10, 'b'^'3' = 81, '\0'... spelled out so a change of the stored format shows.
    EXPECT_EQ(UserDataCipher::encrypt("ab", kKey, fixedO), "10O81O");
    EXPECT_EQ(UserDataCipher::encrypt("", kKey, fixedO), "");
    // Same character as the key byte gives the token "0".
    EXPECT_EQ(UserDataCipher::encrypt("k", kKey, fixedO), "0O");
}

TEST(UserDataCipher, RoundTripsAsciiWithAnySeparatorLetter) {
    const std::string plain = "resourcespath";
    const std::string key = "abcdefghijklmnopqrstuvwxyz";
    int turn = 0;
    const std::string letters = "QwErTyUiOp";
    auto rotating = [&] { return letters[turn++ % letters.size()]; };
    const std::string text = UserDataCipher::encrypt(plain, key, rotating);
    EXPECT_EQ(UserDataCipher::decrypt(text, key), plain);
}

TEST(UserDataCipher, NonAsciiTextRoundTrips) {
    // A writable folder under a user name with UTF-8 letters: bytes of 128 and more give
    // negative tokens, which must read back as numbers, not as an extra separator.
    const std::string plain = "/home/J\xc3\xb6rg/\xe6\x97\xa5\xe6\x9c\xac/Resources/";
    const std::string key(64, 'q');
    const std::string text = UserDataCipher::encrypt(plain, key, fixedO);
    EXPECT_NE(text.find('-'), std::string::npos);
    EXPECT_EQ(UserDataCipher::decrypt(text, key), plain);
}

TEST(UserDataCipher, KeyBytesAbove127RoundTrip) {
    std::string key;
    for (int i = 0; i < 40; ++i) key += static_cast<char>(0x80 + i * 3);
    const std::string plain = "FORCE_UNZIP";
    const std::string text = UserDataCipher::encrypt(plain, key, [] { return 'z'; });
    EXPECT_EQ(UserDataCipher::decrypt(text, key), plain);
}

TEST(UserDataCipher, DecryptReadsTokensAsWritten) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const std::string key = "\x01\x02\x03\x04";
    const Case cases[] = {
        {"96O96O96O", std::string{char(97), char(98), char(99)}},  // plain separators
        {"96a96Z96x", std::string{char(97), char(98), char(99)}},  // any letter separates
        {"O", std::string{char(1)}},                               // empty buffer counts as 0
        {"96O12", std::string{char(97)}},                          // trailing digits dropped
        {"-1O", std::string{char(0xFE)}},                          // sign of a negative token
        {"5-1O", std::string{char(4), char(3)}},                   // "-" after digits separates
        {"", std::string{}},
    };
    for (const auto& c : cases) EXPECT_EQ(UserDataCipher::decrypt(c.text, key), c.expected) << c.text;
}

TEST(UserDataCipher, DamagedDigitRunsDoNotOverflow) {
    const std::string text = std::string(400, '9') + "O";
    EXPECT_EQ(UserDataCipher::decrypt(text, "k").size(), 1u);
}

}  // namespace

// The compiled word catalogues (msgfmt's .mo files): lookups with and without a context, texts
// left untranslated, and files that are damaged or not catalogues at all, which load nothing
// and say so in one line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/MessageCatalog.h"

namespace {

std::vector<uint8_t> fixture() {
    std::ifstream in(buildpaths::wordsCatalogue, std::ios::binary);
    EXPECT_TRUE(in) << buildpaths::wordsCatalogue;
    return {std::istreambuf_iterator<char>(in), {}};
}

void putWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(MessageCatalog, TranslatesByTextAndContextAndGivesBackWhatItLacks) {
    eng::MessageCatalog c;
    ASSERT_TRUE(c.load(fixture(), "words.mo"));
    struct Case {
        const char* context;
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"", "Rate Us", "Beri Nilai"},
        {"picture", "Rate Us", "Nilai"},
        {"voice", "Rate Us", "Rate Us"},  // no such context: as written
        {"", "Left as written", "Left as written"},
        {"", "Not in the catalogue", "Not in the catalogue"},
        {"", "one flag", "satu bendera"},  // a plural entry gives its first form
        {"", "Which is the flag of %s?", "Какой флаг у страны %s?"},
        {"", "", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(c.translate(k.text, k.context), k.want) << k.context << "|" << k.text;
    EXPECT_EQ(c.size(), 4u);
}

TEST(MessageCatalog, AnEmptyCatalogueGivesTheTextAsWritten) {
    eng::MessageCatalog c;
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.translate("Rate Us"), "Rate Us");
    EXPECT_EQ(c.translate("Rate Us", "picture"), "Rate Us");
}

// Each damage leaves the catalogue empty (so every text shows as written) with one log line.
TEST(MessageCatalog, DamagedFilesLoadNothingAndSayWhichFile) {
    const std::vector<uint8_t> good = fixture();
    ASSERT_GT(good.size(), 64u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    std::vector<uint8_t> magic = good;
    magic[0] ^= 0xff;
    cases.push_back({"not a catalogue", magic});
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    cases.push_back({"cut in half", cut});
    std::vector<uint8_t> offset = good;
    putWord(offset, 16, 0x7ffffff0);  // the translations' table far past the end
    cases.push_back({"table outside", offset});
    std::vector<uint8_t> count = good;
    putWord(count, 8, 0xffffffff);
    cases.push_back({"impossible count", count});
    std::vector<uint8_t> revision = good;
    putWord(revision, 4, 0x00020000);
    cases.push_back({"unknown revision", revision});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        eng::MessageCatalog c;
        ASSERT_TRUE(c.load(good, "good.mo"));
        eng::Log::clear();
        EXPECT_FALSE(c.load(k.bytes, "bad.mo"));
        EXPECT_TRUE(c.empty());
        EXPECT_EQ(c.translate("Rate Us"), "Rate Us");
        ASSERT_EQ(eng::Log::lines().size(), 1u);
        EXPECT_NE(eng::Log::lines()[0].find("bad.mo"), std::string::npos) << eng::Log::lines()[0];
    }
}

TEST(MessageCatalog, AMissingFileIsOneLineAndNoWords) {
    eng::Files::setAssetRoot(testing::TempDir());
    eng::Log::clear();
    eng::MessageCatalog c;
    EXPECT_FALSE(c.loadFile("locale/xx.mo"));
    EXPECT_TRUE(c.empty());
    ASSERT_EQ(eng::Log::lines().size(), 1u);
    EXPECT_NE(eng::Log::lines()[0].find("locale/xx.mo"), std::string::npos);
    eng::Files::reset();
}

// The JSON readers against tables of accepted (y_) and refused (n_) documents — the
// JSONTestSuite parsing cases and our own — and against nesting far deeper than any real
// document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "advertising/NuvikCrossAds.h"
#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/JsonReader.h"
#include "services/NuvikAudio.h"
#include "services/SkeletonAtlas.h"
#include "services/SkeletonAttachmentLoader.h"
#include "services/SkeletonJson.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> cases(const std::string& prefix) {
    std::vector<fs::path> out;
    for (const char* folder : {buildpaths::jsonCases, buildpaths::jsonTestSuite})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class JsonSuiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        NuvikAudio::_arrMelody.clear();
    }
    void TearDown() override {
        NuvikAudio::_arrMelody.clear();
        NuvikCrossAds::reset();
        eng::Log::setEchoToStderr(true);
    }
    // The promotion catalogue reader on a downloaded document: the units it keeps, and whether
    // it refused the document as a whole.
    struct Catalogue {
        std::vector<int32_t> ids;
        bool refused = false;
    };
    Catalogue catalogueOf(const std::string& text) {
        NuvikCrossAds::reset();
        eng::Log::clear();
        NuvikCrossAds::_jsonData = text;
        NuvikCrossAds::parseAds();
        Catalogue c;
        for (const auto& unit : NuvikCrossAds::adsVector) c.ids.push_back(unit.idUnit);
        c.refused = eng::Log::contains("catalogue is not JSON");
        return c;
    }
    // The melody reader on a document given as a file, as the game reads it.
    std::vector<int32_t> melodyOf(const std::string& text) {
        const fs::path p = fs::temp_directory_path() / ("kb-melody-" + std::to_string(::getpid()) + ".json");
        std::ofstream(p, std::ios::binary) << text;
        NuvikAudio::_arrMelody.clear();
        NuvikAudio::setButtonMelodyData(p.string());
        fs::remove(p);
        return NuvikAudio::_arrMelody;
    }
};

TEST_F(JsonSuiteTest, AcceptsEveryValidDocument) {
    const auto files = cases("y_");
    ASSERT_GE(files.size(), 95u + 30u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const std::string text = readFile(f);
        const eng::JsonParseResult r = eng::JsonReader::parse(text);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.error.empty());
        // The readers built on it take the document as a member beside what they look for.
        EXPECT_EQ(melodyOf("{\"x\":" + text + ",\"song\":[1,2]}"), (std::vector<int32_t>{1, 2}));
        const Catalogue alone = catalogueOf(text);
        EXPECT_FALSE(alone.refused);
        const Catalogue beside =
            catalogueOf("{\"x\":" + text + ",\"ads\":[{\"id_unit\":7,\"name_unit\":\"icon_ads1\"}]}");
        EXPECT_FALSE(beside.refused);
        EXPECT_EQ(beside.ids, std::vector<int32_t>{7});
    }
}

TEST_F(JsonSuiteTest, RefusesEveryInvalidDocumentWithAReason) {
    const auto files = cases("n_");
    ASSERT_GE(files.size(), 188u + 50u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const std::string text = readFile(f);
        const eng::JsonParseResult r = eng::JsonReader::parse(text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.value.is_null());
        EXPECT_FALSE(r.error.empty());
        // The melody reader built on it loads nothing from a refused document, even when a
        // valid melody is glued in front of the fault.
        EXPECT_TRUE(melodyOf(text).empty());
        EXPECT_TRUE(melodyOf("{\"song\":[1,2]," + text + "}").empty());
        // So does the catalogue reader, and says so.
        for (const std::string& doc :
             {text, "{\"ads\":[{\"id_unit\":7,\"name_unit\":\"icon_ads1\"}],\"x\":" + text + "}"}) {
            const Catalogue c = catalogueOf(doc);
            EXPECT_TRUE(c.refused);
            EXPECT_TRUE(c.ids.empty());
        }
    }
}

TEST_F(JsonSuiteTest, DocumentsLeftToTheReaderGiveOneClearOutcome) {
    // What the grammar leaves to the reader (numbers beyond a double's range, lone surrogates,
    // bytes that are not UTF-8, other encodings): either outcome is allowed, never both or neither.
    const auto files = cases("i_");
    ASSERT_GE(files.size(), 35u + 2u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const eng::JsonParseResult r = eng::JsonReader::parse(readFile(f));
        EXPECT_NE(r.ok, !r.error.empty());
    }
}

TEST_F(JsonSuiteTest, MelodyReaderKeepsOnlyTheNumbersOfAValidSong) {
    struct Case {
        const char* text;
        std::vector<int32_t> notes;
    };
    const Case table[] = {
        {R"({"song":[1,2,3]})", {1, 2, 3}},
        {R"({"song":[1,"2",null,4.9,-3,[5],{"n":6}]})", {1, 4, -3}},
        {R"({"song":{"0":1}})", {}},
        {R"([{"song":[1]}])", {}},
        {R"({"tune":[1]})", {}},
        // Numbers beyond a note's range are out of the melody rather than undefined.
        {R"({"song":[1e30,-1e30,2147483648,7]})", {7}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(melodyOf(c.text), c.notes);
    }
}

TEST_F(JsonSuiteTest, HundredThousandDeepNestingIsReadWithoutOverflow) {
    constexpr int kDepth = 100000;
    for (const auto& [open, close] : {std::pair<std::string, std::string>{"[", "]"}, {"{\"a\":", "}"}}) {
        std::string balanced, unbalanced;
        for (int i = 0; i < kDepth; ++i) balanced += open;
        unbalanced = balanced;
        balanced += "0";
        for (int i = 0; i < kDepth; ++i) balanced += close;
        SCOPED_TRACE(open);
        const eng::JsonParseResult r = eng::JsonReader::parse(balanced);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(eng::JsonReader::parse(unbalanced).ok);
        // The readers built on it: a deep song member is no song.
        EXPECT_TRUE(melodyOf("{\"song\":" + balanced + "}").empty());
        SkeletonAttachmentLoader loader(nullptr);
        SkeletonJson skeleton(&loader);
        const auto data = skeleton.readSkeletonData("{\"bones\":" + balanced + "}");
        // One element in the outer list: one (nameless) bone; an object is no list: none.
        ASSERT_NE(data, nullptr) << skeleton.error();
        EXPECT_EQ(data->bones.size(), open == "[" ? 1u : 0u);
    }
}

}  // namespace

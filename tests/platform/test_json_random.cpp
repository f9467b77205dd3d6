/*
 * Checks that JSON can be read without exceptions or tests for each member, and that the shared
 * random engine is repeatable when seeded. JsonReader::parse returns a value with a success flag
 * and an error text, and the typed lookups accept any kind of value and fall back to a default.
 * SharedRandom is one engine for the whole process, so a test that seeds it resets it at the end.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/platform/JsonReader.h"
#include "engine/platform/SharedRandom.h"

using eng::Json;
using eng::JsonReader;

namespace {

TEST(JsonReaderTest, CatalogueDocumentReadsWithDefaultsForMissingMembers) {
    const auto r = JsonReader::parse(R"({"status":"ok","ads":[
        {"id_unit":7,"name_unit":"icon_ads1","url_image":"https://x/1.png","extra":[1,2]},
        {"id_unit":9,"name_unit":"icon_ads1"},
        {"name_unit":"exit_ads_id","url_image":"https://x/e.png"},
        {"id_unit":"12","name_unit":5,"url_image":null}]})");
    ASSERT_TRUE(r.ok) << r.error;
    const Json& ads = JsonReader::getArray(r.value, "ads");
    ASSERT_EQ(ads.size(), 4u);
    struct Row {
        int64_t id;
        std::string name, url;
        bool hasUrl;
    };
    // A missing member and one of the wrong type both give the default, and only has tells them
    // apart: the last row's url_image is null but present. The text "12" is not converted to a
    // number.
    const Row expected[] = {{7, "icon_ads1", "https://x/1.png", true},
                            {9, "icon_ads1", "", false},
                            {0, "exit_ads_id", "https://x/e.png", true},
                            {0, "", "", true}};  // wrong types give the defaults
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(JsonReader::getInt(ads[i], "id_unit"), expected[i].id);
        EXPECT_EQ(JsonReader::getString(ads[i], "name_unit"), expected[i].name);
        EXPECT_EQ(JsonReader::getString(ads[i], "url_image"), expected[i].url);
        EXPECT_EQ(JsonReader::has(ads[i], "url_image"), expected[i].hasUrl);
    }
    // Document order is kept.
    EXPECT_EQ(r.value.begin().key(), "status");
}

TEST(JsonReaderTest, ParseErrorsAreValuesNotExceptions) {
    // Besides broken syntax there is text after a complete document, bytes that are not valid
    // UTF-8, and a number too large for a double.
    const char* bad[] = {"",
                         "{",
                         "{\"ads\":[1,2,}",
                         "not json",
                         "{\"a\":1} trailing",
                         "\"\xff\xfe\"",
                         "[1e99999999]",
                         "{\"a\":\"unterminated}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        JsonReader::parse(text);  // must not throw
        const auto r = JsonReader::parse(text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.value.is_null());
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(JsonReaderTest, LookupsOnNonObjectsGiveDefaults) {
    const Json values[] = {Json(), Json(3), Json::array({1, 2}), Json("s")};
    for (const Json& v : values) {
        EXPECT_EQ(JsonReader::getInt(v, "x", -4), -4);
        EXPECT_EQ(JsonReader::getString(v, "x", "d"), "d");
        EXPECT_TRUE(JsonReader::getArray(v, "x").empty());
        EXPECT_TRUE(JsonReader::getObject(v, "x").empty());
    }
    // A fraction is cut, so 2.9 gives 2 and not 3. The value of big is 2^64 - 1, beyond the range
    // of int64_t, and a number is not accepted as a bool.
    const auto r = JsonReader::parse(R"({"f":2.9,"big":18446744073709551615,"b":true,"d":1.5})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(JsonReader::getInt(r.value, "f"), 2);
    EXPECT_EQ(JsonReader::getInt(r.value, "big", -1), -1);  // out of range
    EXPECT_TRUE(JsonReader::getBool(r.value, "b"));
    EXPECT_FALSE(JsonReader::getBool(r.value, "d"));
    EXPECT_DOUBLE_EQ(JsonReader::getDouble(r.value, "d"), 1.5);
}

TEST(SharedRandomTest, SeededEngineIsTheStandardMersenneTwister) {
    eng::SharedRandom::seed(20240611);
    std::mt19937 reference(20240611);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(eng::SharedRandom::engine()(), reference());

    eng::SharedRandom::seed(5);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(eng::SharedRandom::uniformInt(0, 40));
    eng::SharedRandom::seed(5);
    std::mt19937 ref2(5);
    // The same seed must give the same draws, and they must equal those of the standard
    // distribution fed by a standard engine. Another way of mapping engine output to a range would
    // change every seeded sequence.
    for (int i = 0; i < 50; ++i) {
        std::uniform_int_distribution<int> dist(0, 40);
        EXPECT_EQ(eng::SharedRandom::uniformInt(0, 40), a[i]);
        EXPECT_EQ(a[i], dist(ref2));
    }
    eng::SharedRandom::reset();
}

TEST(SharedRandomTest, UniformIntCoversBothEnds) {
    eng::SharedRandom::seed(1);
    std::set<int> seen;
    // With 2000 draws from three values a missing one is practically impossible, and the fixed
    // seed makes the outcome repeatable.
    for (int i = 0; i < 2000; ++i) {
        const int v = eng::SharedRandom::uniformInt(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(eng::SharedRandom::uniformInt(4, 4), 4);
    eng::SharedRandom::reset();
}

TEST(SharedRandomTest, UnseededRunsDiffer) {
    eng::SharedRandom::reset();
    const uint32_t first = eng::SharedRandom::engine()();
    eng::SharedRandom::reset();
    const uint32_t second = eng::SharedRandom::engine()();
    eng::SharedRandom::reset();
    const uint32_t third = eng::SharedRandom::engine()();
    // Three system seeds giving one first value would mean it is not seeded from the system.
    EXPECT_FALSE(first == second && second == third);
    // A default-constructed engine has a fixed seed, so an equal value would point to an engine
    // that was never seeded.
    EXPECT_NE(first, std::mt19937()());
}

}  // namespace

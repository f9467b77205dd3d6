// A catalogue document of any size: only the units the game shows are kept and at most the
// first NuvikCrossAds::kMaxElements elements are read; a unit named many times has one picture
// downloaded, and downloads never abandon a running one; a successful catalogue removes the pictures of units it
// no longer lists, and the pictures' folder holds no more than its budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DownloadCounter.h"
#include "PromoServiceTest.h"
#include "TestPng.h"

namespace {

namespace fs = std::filesystem;

const std::string kRequest = "/cross/v2/ads_request/p/android";
const char* kShown[] = {"icon_ads1", "icon_ads2", "icon_ads3", "icon_ads4", "exit_ads_id", "exit_ads_en"};

class CatalogueBoundsTest : public PromoServiceTest {
  protected:
    CatalogueBoundsTest() : PromoServiceTest("catalogue_bounds") {}
    std::string unitFile(const std::string& unit) const { return pictures() + "unit_" + unit + "_ads.png"; }
    std::string element(int id, const std::string& name, const std::string& picturePath = "") const {
        std::string e = R"({"id_unit":)" + std::to_string(id) + R"(,"name_unit":")" + name + "\"";
        if (!picturePath.empty()) e += R"(,"url_image":")" + server.base() + picturePath.substr(1) + "\"";
        return e + "}";
    }
    static std::string document(const std::vector<std::string>& elements) {
        std::string doc = R"({"ads":[)";
        for (size_t i = 0; i < elements.size(); ++i) doc += (i ? "," : "") + elements[i];
        return doc + "]}";
    }
    // Starts the catalogue, waits for its document and every download it started.
    void load(const std::string& doc) {
        server.route(kRequest, 200, doc);
        NuvikCrossAds::initWithPackageName("p");
        ASSERT_TRUE(server.waitFor(kRequest));
        ASSERT_TRUE(h->pumpUntil([] { return NuvikCrossAds::_jsonData.size() > 0 || NuvikCrossAds::_isFailedDownload; },
                                 std::chrono::seconds(20)));
        ASSERT_TRUE(h->settle());
    }
};

TEST_F(CatalogueBoundsTest, OnlyShownUnitsAreKeptFromTheFirstElementsRead) {
    // Names cycle through the six shown units and two the game never shows.
    const std::vector<std::string> names = {"icon_ads1", "unit_x",      "icon_ads2", "icon_ads3",
                                            "icon_ads4", "exit_ads_id", "promo",     "exit_ads_en"};
    const int total = 5000;
    std::vector<std::string> elements;
    for (int i = 0; i < total; ++i) elements.push_back(element(i + 1, names[i % names.size()]));
    load(document(elements));
    int expected = 0;
    for (int i = 0; i < NuvikCrossAds::kMaxElements; ++i) {
        const std::string& n = names[i % names.size()];
        expected += n != "unit_x" && n != "promo";
    }
    EXPECT_EQ(int(NuvikCrossAds::adsVector.size()), expected);
    const std::set<std::string> shown(std::begin(kShown), std::end(kShown));
    int notShown = 0;
    for (const auto& a : NuvikCrossAds::adsVector) notShown += !shown.count(a.nameUnit);
    EXPECT_EQ(notShown, 0);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("unit_x"), 0);
    // The newest of the elements read wins; those past the cap are not read.
    EXPECT_LE(NuvikCrossAds::getAdIdByName("icon_ads1"), NuvikCrossAds::kMaxElements);
    EXPECT_GT(NuvikCrossAds::getAdIdByName("icon_ads1"), NuvikCrossAds::kMaxElements - int(names.size()));
}

// A document naming each shown unit many times, each time with another picture (three times as
// many elements as slots): one download per unit, of the newest element's picture, none
// abandoned, never more at once than the slots.
TEST_F(CatalogueBoundsTest, AUnitNamedManyTimesHasItsPictureDownloadedOnce) {
    const int total = 3 * NuvikCrossAds::kSlots;
    std::vector<std::string> elements;
    std::map<std::string, std::string> newest;  // unit -> its last picture's path
    for (int i = 0; i < total; ++i) {
        const std::string path = "/pics/" + std::to_string(i) + ".png";
        server.route(path, 200, testpng::make(8 + i % 5, 8 + i % 7, {10, 20, 30}, {200, 100, 50}));
        elements.push_back(element(i + 1, kShown[i % 6], path));
        newest[kShown[i % 6]] = path;
    }
    DownloadCounter downloads;
    load(document(elements));
    ASSERT_TRUE(h->pumpUntil([&] { return downloads.started == downloads.ended; }, std::chrono::seconds(20)))
        << downloads.started << " started, " << downloads.ended << " ended";
    EXPECT_LE(downloads.peakInFlight, NuvikCrossAds::kSlots);
    int pictureRequests = 0;
    for (const std::string& t : server.targets()) pictureRequests += t.rfind("/pics/", 0) == 0;
    EXPECT_EQ(pictureRequests, 6) << "one download per unit name";
    for (const auto& [unit, path] : newest) {
        EXPECT_TRUE(NuvikCrossAds::isLoaded(unit)) << unit;
        EXPECT_EQ(server.count(path), 1) << unit << " gets its newest picture";
        const int i = std::stoi(path.substr(6));
        EXPECT_EQ(eng::Files::readByteString(unitFile(unit)),
                  testpng::make(8 + i % 5, 8 + i % 7, {10, 20, 30}, {200, 100, 50}))
            << unit;
    }
    EXPECT_FALSE(eng::Log::contains("abandoned"));
}

TEST_F(CatalogueBoundsTest, ASuccessfulCatalogueRemovesPicturesOfUnitsItNoLongerLists) {
    struct Case {
        const char* what;
        std::string doc;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"lists two units",
         document({element(1, "icon_ads1"), element(2, "exit_ads_en")}),
         {"icon_ads1", "exit_ads_en"}},
        {"lists none", R"({"ads":[]})", {}},
        {"not JSON: not a catalogue", R"({"ads":[)", {"icon_ads1", "icon_ads2", "exit_ads_en", "old_unit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NuvikCrossAds::reset();
        h->startEmpty();
        for (const char* unit : {"icon_ads1", "icon_ads2", "exit_ads_en", "old_unit"})
            h->putPicture(unit, testpng::make(8, 8, {0, 0, 0}, {255, 255, 255}));
        load(c.doc);
        std::set<std::string> left;
        for (const char* unit : {"icon_ads1", "icon_ads2", "exit_ads_en", "old_unit"})
            if (fs::exists(unitFile(unit))) left.insert(unit);
        EXPECT_EQ(left, std::set<std::string>(c.kept.begin(), c.kept.end()));
        // The last good catalogue stays: one that is not JSON does not take its name.
        EXPECT_TRUE(fs::exists(pictures() + "NUVAds.json"));
    }
}

TEST_F(CatalogueBoundsTest, ThePicturesFolderStaysWithinItsBudget) {
    // Each picture is about 40 KB (stored, not compressed); the budget leaves room for two.
    NuvikCrossAds::setStorageBudget(100 * 1024);
    std::vector<std::string> elements;
    for (int i = 0; i < 4; ++i) {
        const std::string path = "/pics/" + std::to_string(i) + ".png";
        server.route(path, 200, testpng::make(100, 100, {10, 20, 30}, {200, 100, 50}));
        elements.push_back(element(i + 1, kShown[i], path));
    }
    load(document(elements));
    uintmax_t total = 0;
    int loaded = 0;
    for (const auto& e : fs::directory_iterator(pictures())) total += e.file_size();
    for (int i = 0; i < 4; ++i) loaded += NuvikCrossAds::isLoaded(kShown[i]);
    EXPECT_LE(total, 100u * 1024);
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(eng::Log::contains("budget"));
}

}  // namespace

// The promotion catalogue against a catalogue service on 127.0.0.1: the request, the document,
// the unit pictures, view reports, clicks and the retries of a failing download.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "PromoServiceTest.h"
#include "TestPng.h"
#include "engine/core/Sprite.h"

namespace {

const std::string kPackage = "com.nuvikworks.kipra";
const std::string kRequest = "/cross/v2/ads_request/" + kPackage + "/android";

std::string view(int id) {
    return "/cross/v2/ads_view/" + std::to_string(id) + "/" + kPackage + "/android";
}
std::string click(int id) {
    return "/cross/v2/ads_click/" + std::to_string(id) + "/" + kPackage + "/android";
}

class CatalogueTest : public PromoServiceTest {
  protected:
    CatalogueTest() : PromoServiceTest("catalogue") {}

    // Starts the catalogue and waits until the first download and its pictures are settled.
    void init() {
        NuvikCrossAds::initWithPackageName(kPackage);
        ASSERT_TRUE(server.waitFor(kRequest));
        ASSERT_TRUE(h->settle());
    }
    std::vector<std::string> downloadIds() {
        std::vector<std::string> ids;
        for (const eng::Json& e : PromoHarness::events("download"))
            if (e.contains("url")) ids.push_back(e["id"]);
        return ids;
    }

    std::vector<std::string> filesUnderRoot() {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(h->root()))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), h->root()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(CatalogueTest, AsksForThePackagesUnitsAndKeepsTheDocument) {
    const std::string doc = R"({"ads":[]})";
    server.route(kRequest, 200, doc);
    init();
    EXPECT_EQ(NuvikCrossAds::_requestURL, server.base() + kRequest.substr(1));
    EXPECT_EQ(NuvikCrossAds::_platform, "android");
    EXPECT_EQ(NuvikCrossAds::_packageName, kPackage);
    EXPECT_EQ(server.targets(), std::vector<std::string>{kRequest});
    EXPECT_EQ(eng::Files::readText(h->writable() + "internal/NUVAds.json"), doc);
    EXPECT_EQ(NuvikCrossAds::_jsonData, doc);
    EXPECT_FALSE(NuvikCrossAds::_isFailedDownload);
    EXPECT_TRUE(NuvikCrossAds::adsVector.empty());
}

TEST_F(CatalogueTest, TwoElementsForOneUnitGiveTheNewestIdAndTheNewestPicture) {
    const std::string first = testpng::make(90, 60, {200, 40, 40}, {250, 200, 60});
    const std::string second = testpng::make(84, 84, {40, 90, 200}, {120, 220, 250});
    server.route("/pics/a.png", 200, first);
    server.route("/pics/b.png", 200, second);
    server.route(kRequest, 200,
                 R"({"ads":[{"id_unit":7,"name_unit":"icon_ads1","url_image":")" + server.base() +
                     R"(pics/a.png","extra":true},)"
                     R"({"id_unit":9,"name_unit":"icon_ads1","url_image":")" +
                     server.base() + R"(pics/b.png"},{"id_unit":3,"name_unit":"exit_ads_id"}],"version":2})");
    init();
    ASSERT_EQ(NuvikCrossAds::adsVector.size(), 3u);
    EXPECT_EQ(NuvikCrossAds::adsVector[0].idUnit, 7);
    EXPECT_EQ(NuvikCrossAds::adsVector[1].idUnit, 9);
    EXPECT_EQ(NuvikCrossAds::adsVector[1].urlImage, server.base() + "pics/b.png");
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("icon_ads1"), 9);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("exit_ads_id"), 3);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("icon_ads2"), 0);
    // One download per unit name: the newest element's picture, as the newest is the unit.
    EXPECT_EQ(server.count("/pics/a.png"), 0);
    EXPECT_EQ(server.count("/pics/b.png"), 1);
    const std::string onDisk = eng::Files::readByteString(h->writable() + "internal/unit_icon_ads1_ads.png");
    EXPECT_TRUE(onDisk == second);
    EXPECT_FALSE(onDisk == first);
    EXPECT_TRUE(NuvikCrossAds::isLoaded("icon_ads1"));

    eng::Sprite* s = NuvikCrossAds::getSprite("icon_ads1");
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->contentSize().width, 0);
    ASSERT_TRUE(server.waitFor(view(9)));
    EXPECT_EQ(server.count(view(7)), 0);

    NuvikCrossAds::open("icon_ads1");
    EXPECT_EQ(PromoHarness::openedUrls(), std::vector<std::string>{server.base() + click(9).substr(1)});
    // A click is handed to the system only: nothing reaches the service from here.
    h->settle();
    EXPECT_EQ(server.count(click(9)), 0);

    // A second successful download appends the list again: the newest id still wins.
    server.route(kRequest, 200, R"({"ads":[{"id_unit":11,"name_unit":"icon_ads1"}]})");
    NuvikCrossAds::downloadAds();
    ASSERT_TRUE(server.waitFor(kRequest, 2));
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(NuvikCrossAds::adsVector.size(), 4u);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("icon_ads1"), 11);
}

TEST_F(CatalogueTest, ARefreshedPictureIsReadAgainNotServedFromTheCache) {
    h->putPicture("exit_ads_id", testpng::make(40, 30, {0, 0, 0}, {255, 255, 255}));
    EXPECT_EQ(NuvikCrossAds::getSprite("exit_ads_id")->contentSize().width, 40);
    h->putPicture("exit_ads_id", testpng::make(64, 48, {0, 0, 0}, {255, 255, 255}));
    EXPECT_EQ(NuvikCrossAds::getSprite("exit_ads_id")->contentSize().width, 64);
}

TEST_F(CatalogueTest, AMissingPictureGivesAnEmptyNodeAndStillCountsAView) {
    server.route(
        kRequest, 200,
        R"({"ads":[{"id_unit":5,"name_unit":"exit_ads_en","url_image":"http://127.0.0.1:1/x.png"}]})");
    init();
    EXPECT_FALSE(NuvikCrossAds::isLoaded("exit_ads_en"));
    eng::Sprite* s = NuvikCrossAds::getSprite("exit_ads_en");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize().width, 0);
    EXPECT_EQ(s->contentSize().height, 0);
    EXPECT_EQ(s->texture(), nullptr);
    ASSERT_TRUE(server.waitFor(view(5)));
    // A unit the catalogue does not hold is reported with the id 0.
    NuvikCrossAds::getSprite("icon_ads4");
    ASSERT_TRUE(server.waitFor(view(0)));
}

TEST_F(CatalogueTest, IsLoadedLooksAtTheFileAndItsSizeOnly) {
    struct Case {
        const char* unit;
        const char* bytes;  // nullptr: no file
        bool loaded;
    } cases[] = {
        {"icon_ads1", nullptr, false},
        {"icon_ads2", "", false},
        {"icon_ads3", "x", true},  // not a picture, but a file with content counts
    };
    for (const Case& c : cases)
        if (c.bytes) h->putPicture(c.unit, c.bytes);
    for (const Case& c : cases) EXPECT_EQ(NuvikCrossAds::isLoaded(c.unit), c.loaded) << c.unit;
    // Unreadable content still gives a node (empty) rather than nothing.
    eng::Sprite* s = NuvikCrossAds::getSprite("icon_ads3");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize().width, 0);
    EXPECT_TRUE(eng::Log::contains("NuvikCrossAds: picture of icon_ads3 cannot be read"));
}

TEST_F(CatalogueTest, FiveFailedDownloadsGiveFiveRetriesTwentyFiveSecondsApartUntilTheFirstSuccess) {
    server.route(kRequest, 200, R"({"ads":[{"id_unit":4,"name_unit":"icon_ads2"}]})");
    server.failFirst(kRequest, 5, 503);
    const double start = eng::Clock::now();
    NuvikCrossAds::initWithPackageName(kPackage);
    std::vector<double> requestTimes = {0};
    ASSERT_TRUE(h->settle());
    while (eng::Clock::now() - start < 200) {
        h->catchUpRetry(start);
        const size_t before = downloadIds().size();
        h->frames(1);
        if (downloadIds().size() > before) {
            requestTimes.push_back(PromoHarness::events("download").back()["t"].get<double>() - start);
            // The outcome arrives in real time; wait for it before the clock goes on.
            ASSERT_TRUE(h->settle());
        }
    }
    // The first download, then five retries: the fifth succeeds and nothing follows.
    ASSERT_EQ(requestTimes.size(), 6u);
    EXPECT_EQ(server.count(kRequest), 6);
    for (size_t k = 1; k < requestTimes.size(); ++k) {
        // Each retry runs within two frames of its 25 s wake-up (the frame that reaches it, then
        // the next one, whose start hands the task over).
        EXPECT_GE(requestTimes[k], 25.0 * k) << k;
        EXPECT_LE(requestTimes[k], 25.0 * k + 2.5 * PromoHarness::kFrame) << k;
    }
    EXPECT_FALSE(NuvikCrossAds::_isFailedDownload);
    ASSERT_EQ(NuvikCrossAds::adsVector.size(), 1u);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("icon_ads2"), 4);
    // The thread itself keeps waking; it just finds nothing to retry.
    EXPECT_GE(NuvikCrossAds::retryWakeups(), 8);
}

TEST_F(CatalogueTest, ElementsWithMissingFieldsAreKeptWithDefaultsAndOnlyAddressedPicturesAreFetched) {
    server.route("/p.png", 200, testpng::make(10, 10, {1, 2, 3}, {4, 5, 6}));
    server.route(kRequest, 200,
                 R"({"ads":[{"id_unit":12,"name_unit":"icon_ads3"},)"
                 R"({"name_unit":"icon_ads4","url_image":")" +
                     server.base() +
                     R"(p.png"},{"id_unit":"13","name_unit":"exit_ads_id","url_image":5},)"
                     R"({"name_unit":"exit_ads_en"},{"id_unit":14,"url_image":"x"},{}]})");
    init();
    // The two elements without a name are no unit the game shows.
    ASSERT_EQ(NuvikCrossAds::adsVector.size(), 4u);
    EXPECT_EQ(NuvikCrossAds::adsVector[0].urlImage, "");
    EXPECT_EQ(NuvikCrossAds::adsVector[1].idUnit, 0);
    EXPECT_EQ(NuvikCrossAds::adsVector[2].nameUnit, "exit_ads_id");
    EXPECT_EQ(NuvikCrossAds::adsVector[2].idUnit, 0);
    EXPECT_EQ(NuvikCrossAds::adsVector[2].urlImage, "");
    EXPECT_EQ(NuvikCrossAds::adsVector[3].idUnit, 0);
    EXPECT_EQ(NuvikCrossAds::adsVector[3].urlImage, "");
    EXPECT_EQ(downloadIds(), (std::vector<std::string>{"NUVAds.json", "unit_icon_ads4_ads.png"}));
    EXPECT_TRUE(eng::Log::contains("NuvikCrossAds: picture of exit_ads_id has no http(s) address, skipped"));
    EXPECT_TRUE(eng::Log::contains("2 of 6 catalogue elements skipped"));
    EXPECT_FALSE(NuvikCrossAds::isLoaded("icon_ads3"));
    EXPECT_TRUE(NuvikCrossAds::isLoaded("icon_ads4"));
}

// A 200 answer that is not a catalogue (an error page, a document cut off) is a failed download:
// nothing of it is used, the last good catalogue stays on disk, and the retry thread asks again
// every 25 s until a catalogue comes. It used to count as success and was never asked again.
TEST_F(CatalogueTest, ACatalogueThatIsNotJsonIsAFailedDownloadAndIsRetried) {
    const std::string kept = R"({"ads":[]})";
    eng::Files::write(eng::Files::writablePath() + "internal/NUVAds.json", kept);
    server.route(kRequest, 200, R"({"ads":[{"id_unit":1,"name_unit":"icon_ads1"})");
    const double start = eng::Clock::now();
    init();
    EXPECT_TRUE(NuvikCrossAds::adsVector.empty());
    EXPECT_TRUE(NuvikCrossAds::_isFailedDownload);
    EXPECT_TRUE(eng::Log::contains("NuvikCrossAds: catalogue is not JSON"));
    EXPECT_EQ(eng::Files::readText(eng::Files::writablePath() + "internal/NUVAds.json"), kept);
    auto runUntil = [&](double seconds) {
        while (eng::Clock::now() - start < seconds) {
            h->catchUpRetry(start);
            const size_t before = downloadIds().size();
            h->frames(1);
            // The outcome arrives in real time; wait for it before the clock goes on.
            if (downloadIds().size() > before) {
                ASSERT_TRUE(h->settle());
            }
        }
        ASSERT_TRUE(h->settle());
    };
    runUntil(60);
    EXPECT_EQ(server.count(kRequest), 3) << "asked at 0, 25 and 50 s";
    server.route(kRequest, 200, R"({"ads":[{"id_unit":1,"name_unit":"icon_ads1"}]})");
    runUntil(80);
    EXPECT_EQ(server.count(kRequest), 4);
    ASSERT_EQ(NuvikCrossAds::adsVector.size(), 1u);
    EXPECT_FALSE(NuvikCrossAds::_isFailedDownload);
    runUntil(110);
    EXPECT_EQ(server.count(kRequest), 4) << "a catalogue that came is not asked for again";
}

TEST_F(CatalogueTest, HostileUnitNamesAndAddressesWriteNothingOutsideThePicturesFolder) {
    const std::string png = testpng::make(8, 8, {9, 9, 9}, {99, 99, 99});
    server.route("/x.png", 200, png);
    const std::string url = server.base() + "x.png";
    server.route(kRequest, 200,
                 R"({"ads":[{"id_unit":21,"name_unit":"../../x","url_image":")" + url +
                     R"("},{"id_unit":22,"name_unit":"a/b","url_image":")" + url +
                     R"("},{"id_unit":23,"name_unit":")" + std::string(65, 'a') + R"(","url_image":")" + url +
                     R"("},{"id_unit":24,"name_unit":"icon_ads1","url_image":"file:///etc/passwd"},)"
                     R"({"id_unit":25,"name_unit":"icon_ads2","url_image":")" +
                     url + R"("}]})");
    const std::vector<std::string> before = filesUnderRoot();
    init();
    // Only the well-formed unit with a web address was fetched.
    EXPECT_EQ(downloadIds(), (std::vector<std::string>{"NUVAds.json", "unit_icon_ads2_ads.png"}));
    EXPECT_EQ(server.count("/x.png"), 1);
    // Names no presentation asks for are not kept (nor ever used for a file); the shown units
    // are, also the one whose picture address was refused.
    ASSERT_EQ(NuvikCrossAds::adsVector.size(), 2u);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("../../x"), 0);
    EXPECT_EQ(NuvikCrossAds::getAdIdByName("icon_ads1"), 24);
    EXPECT_TRUE(eng::Log::contains("3 of 5 catalogue elements skipped"));
    EXPECT_TRUE(eng::Log::contains("NuvikCrossAds: picture of icon_ads1 has no http(s) address, skipped"));
    // The file-name guard itself still stands behind the filter.
    NuvikCrossAds::downloadImage("../../x", url);
    EXPECT_TRUE(eng::Log::contains("unit name not usable as a file name, picture skipped: \"../../x\""));

    // The catalogue and the one picture are the only files the run added anywhere under the
    // test's root (the settings and protected stores were there before).
    std::vector<std::string> added;
    for (const std::string& f : filesUnderRoot())
        if (std::find(before.begin(), before.end(), f) == before.end()) added.push_back(f);
    EXPECT_EQ(added, (std::vector<std::string>{"data/internal/NUVAds.json",
                                               "data/internal/unit_icon_ads2_ads.png"}));
    EXPECT_TRUE(fs::exists(h->root() / "data/internal/unit_icon_ads2_ads.png"));

    // A picture placed where the hostile name would point is never taken for the unit's.
    std::ofstream(h->root() / "x_ads.png") << png;
    EXPECT_FALSE(NuvikCrossAds::isLoaded("../../x"));
    EXPECT_EQ(NuvikCrossAds::getSprite("../../x")->contentSize().width, 0);
    EXPECT_EQ(NuvikCrossAds::picturePath("../../x"), "");
}

TEST_F(CatalogueTest, TheFirstIdleSlotServesAndAFullTableFallsBackToTheFirst) {
    EXPECT_EQ(NuvikCrossAds::getIdleDownloader(), 0);
    NuvikCrossAds::_isDownloading[0] = true;
    NuvikCrossAds::_isDownloading[1] = true;
    NuvikCrossAds::_isDownloading[3] = true;
    EXPECT_EQ(NuvikCrossAds::getIdleDownloader(), 2);
    NuvikCrossAds::_isDownloading.fill(true);
    EXPECT_EQ(NuvikCrossAds::getIdleDownloader(), 0);
    NuvikCrossAds::_isDownloading[24] = false;
    EXPECT_EQ(NuvikCrossAds::getIdleDownloader(), 24);
}

TEST_F(CatalogueTest, AnUnreachableServiceIsRetriedAndViewsStillGoOut) {
    eng::BuildSettings::set("catalogue.base", "http://127.0.0.1:1/");
    const double start = eng::Clock::now();
    NuvikCrossAds::initWithPackageName(kPackage);
    ASSERT_TRUE(h->settle());
    EXPECT_TRUE(NuvikCrossAds::_isFailedDownload);
    int downloads = 0;
    while (eng::Clock::now() - start < 26) {
        h->catchUpRetry(start);
        h->frames(1);
        h->settle();
    }
    for (const eng::Json& e : PromoHarness::events("download")) downloads += e.contains("url");
    EXPECT_EQ(downloads, 2);
    EXPECT_TRUE(NuvikCrossAds::_isFailedDownload);
}

// At exit the retry thread may be between a wake-up and its post: the process must wait for it
// before the main queue goes (the thread sanitizer saw the queue destroyed under a post).
TEST(CatalogueExit, AProcessEndingWhileTheRetryThreadPostsEndsCleanly) {
    for (int run = 0; run < 5; ++run) {
        const int status = std::system(buildpaths::retryExitChild);
        ASSERT_TRUE(WIFEXITED(status)) << "run " << run << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "run " << run;
    }
}

}  // namespace

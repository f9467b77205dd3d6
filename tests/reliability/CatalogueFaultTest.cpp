// The promotion catalogue against a catalogue service that misbehaves: each fault leaves no
// catalogue file and no unit, and a service that keeps failing is retried once per 25 s of the
// engine's clock (144 times in a virtual hour), never with two catalogue downloads at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "DownloadCounter.h"
#include "FaultServer.h"
#include "PromoHarness.h"
#include "TestCertificates.h"

namespace {

const std::string kPackage = "com.nuvikworks.kipra";

class CatalogueFaultTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        h = std::make_unique<PromoHarness>(GetParam() ? "faults_tls" : "faults");
        ASSERT_TRUE(TestCertificates::write(h->root().string()));
        if (GetParam()) {
            server = std::make_unique<FaultServer>((h->root() / "good.pem").string(),
                                                   (h->root() / "good.key").string());
            eng::HttpClient::setCaFile((h->root() / "ca.pem").string());
        } else {
            server = std::make_unique<FaultServer>();
        }
        eng::HttpLimits limits;
        limits.connectTimeout = 2.0;
        limits.totalTimeout = 3.0;
        limits.lowSpeedTime = 2;
        limits.maxResponseBytes = 64 * 1024;
        limits.maxDownloadBytes = 1 << 20;
        eng::HttpClient::setLimits(limits);
        eng::BuildSettings::set("catalogue.base", server->url("/"));
        h->startEmpty();
    }
    void TearDown() override {
        h.reset();
        server.reset();
    }
    bool catalogueFileExists() const {
        return std::filesystem::exists(h->root() / "data/internal/NUVAds.json");
    }

    std::unique_ptr<PromoHarness> h;
    std::unique_ptr<FaultServer> server;
};

TEST_P(CatalogueFaultTest, EachFaultLeavesNoCatalogueAndAsksForARetry) {
    for (const char* fault : {"/garbage", "/big-length", "/big-stream", "/truncated", "/drip", "/stall",
                              "/reset", "/to-file", "/loop"}) {
        SCOPED_TRACE(fault);
        NuvikCrossAds::reset();
        h->startEmpty();
        server->answerEveryPathAs(fault);
        DownloadCounter downloads("NUVAds.json");
        NuvikCrossAds::initWithPackageName(kPackage);
        // A slow fault takes its time-out in real time; frames go on meanwhile.
        ASSERT_TRUE(h->pumpUntil([&] { return downloads.ended == 1; }, std::chrono::seconds(10)));
        EXPECT_TRUE(NuvikCrossAds::_isFailedDownload);
        EXPECT_TRUE(NuvikCrossAds::adsVector.empty());
        EXPECT_FALSE(catalogueFileExists());
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(h->root() / "data/internal", ec))
            ADD_FAILURE() << "left in the pictures' folder: " << e.path().filename();
    }
}

TEST_P(CatalogueFaultTest, AVirtualHourOfFailuresGivesOneRetryPer25Seconds) {
    server->answerEveryPathAs(GetParam() ? "/reset" : "/garbage");
    DownloadCounter downloads("NUVAds.json");
    const double start = eng::Clock::now();
    NuvikCrossAds::initWithPackageName(kPackage);
    ASSERT_TRUE(h->settle());
    while (eng::Clock::now() - start < 3600) {
        h->catchUpRetry(start);
        const int before = downloads.started;
        h->frames(1);
        // The outcome arrives in real time; wait for it before the clock goes on.
        if (downloads.started > before) {
            ASSERT_TRUE(h->settle());
        }
    }
    const int retries = downloads.started - 1;
    std::printf("catalogue failing for a virtual hour: %d retries, at most %d in flight\n", retries,
                downloads.peakInFlight);
    EXPECT_GE(retries, 143);
    EXPECT_LE(retries, 145);
    EXPECT_EQ(downloads.peakInFlight, 1);
    EXPECT_FALSE(catalogueFileExists());
    EXPECT_TRUE(NuvikCrossAds::_isFailedDownload);
}

TEST_P(CatalogueFaultTest, AStallingServiceIsNeverAskedTwiceAtOnce) {
    // The virtual hour runs far faster than the stalled transfer's real time-out: wake-ups
    // come while the first download still hangs, and must not start a second one.
    server->answerEveryPathAs("/stall");
    DownloadCounter downloads("NUVAds.json");
    const double start = eng::Clock::now();
    NuvikCrossAds::initWithPackageName(kPackage);
    while (eng::Clock::now() - start < 3600) {
        h->catchUpRetry(start);
        h->frames(1);
        ASSERT_LE(downloads.started - downloads.ended, 1);
    }
    EXPECT_EQ(downloads.peakInFlight, 1);
    EXPECT_GE(NuvikCrossAds::retryWakeups(), 144);
    EXPECT_FALSE(catalogueFileExists());
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, CatalogueFaultTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("Tls") : std::string("Plain");
                         });

}  // namespace

// A restart on the same harness is a fresh process: nothing of the last run's promotion
// catalogue (a failed download waiting for its retry, the retry thread's count) reaches the next
// one, which would otherwise start a second catalogue download at its first frame.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ClosedPort.h"
#include "ShellHarness.h"
#include "advertising/NuvikCrossAds.h"

namespace {

// Catalogue downloads started since the last clear.
int catalogueDownloads() {
    int n = 0;
    for (const eng::Json& e : ShellHarness::events("download"))
        n += e.value("id", "") == "NUVAds.json" && !e.contains("result");
    return n;
}

// Frames (and real time for the HTTP worker) until the catalogue download has failed.
bool untilCatalogueFailed(ShellHarness& h) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!NuvikCrossAds::_isFailedDownload) {
        if (std::chrono::steady_clock::now() > until) return false;
        h.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(Restart, TheNextRunStartsWithTheCatalogueOfAFreshProcess) {
    ShellHarness h("restart");
    h.start(ClosedPort::base());
    // The catalogue service is refused: the run is left waiting for its retry.
    ASSERT_TRUE(untilCatalogueFailed(h));
    EXPECT_EQ(catalogueDownloads(), 1);

    h.start(ClosedPort::base());
    EXPECT_FALSE(NuvikCrossAds::_isFailedDownload);
    EXPECT_EQ(NuvikCrossAds::retryWakeups(), 1);  // this run's first hand-over only
    h.frames(1);                                  // ... which finds nothing failed yet
    ASSERT_TRUE(untilCatalogueFailed(h));
    EXPECT_EQ(catalogueDownloads(), 1);
}

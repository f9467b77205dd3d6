// Network faults against the HTTP client and the file downloader, over plain HTTP and over TLS
// with an authority made for the run: every fault ends as a failure on the main thread, no
// byte lands under a final file name, and the caller never waits for the network.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <thread>

#include "FaultServer.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "advertising/NuvikCrossAds.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"

using eng::FileDownloader;
using eng::HttpClient;
using eng::HttpResponse;

namespace {

// The routes that must end as failures. /ok and /notpng are left out because both are well-formed
// answers at the HTTP level.
const char* const kFaults[] = {"/garbage", "/big-length", "/big-stream", "/truncated", "/drip",
                               "/stall",   "/reset",      "/to-file",    "/loop"};

// The parameter chooses the transport: false for plain HTTP, true for TLS. Each test gets its own
// server, folder and client limits.
class NetworkFaultTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::MainQueue::reset();
        HttpClient::reset();
        // Small limits keep the run short. Unhindered, /drip would take 100 seconds and /stall
        // would hold on for 60.
        eng::HttpLimits limits;
        limits.connectTimeout = 2.0;
        limits.totalTimeout = 3.0;  // the stall and the drip end here at the latest
        limits.lowSpeedTime = 2;
        // The two size caps are 64 KiB for a response and 1 MiB for a download, both far below the
        // 1 GiB the big routes offer.
        limits.maxResponseBytes = 64 * 1024;
        limits.maxDownloadBytes = 1 << 20;
        HttpClient::setLimits(limits);
        eng::Files::setWritablePath(dir.path());
        eng::EventStream::reset();
        // Must come before the server is made, since its constructor loads the certificate and key
        // from this folder.
        ASSERT_TRUE(TestCertificates::write(dir.path()));
        if (GetParam()) {
            server = std::make_unique<FaultServer>(dir / "good.pem", dir / "good.key");
            // Without this authority the client would have no reason to accept the certificate
            // made for the run, and every TLS case would fail for the wrong reason.
            HttpClient::setCaFile(dir / "ca.pem");
        } else {
            server = std::make_unique<FaultServer>();
        }
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override {
        HttpClient::reset();
        // Lets the transfers end before the server is destroyed, and while the queue that brings
        // their results is still in use.
        pumpUntil([] { return HttpClient::activeTransfers() == 0; });
        server.reset();
        eng::MainQueue::reset();
        eng::EventStream::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
    }

    TempDir dir;
    std::unique_ptr<FaultServer> server;
    std::thread::id mainThread;
};

TEST_P(NetworkFaultTest, EveryFaultFailsOnTheMainThreadWithoutABody) {
    struct Got {
        std::optional<HttpResponse> response;
        bool onMain = false;
    };
    std::map<std::string, Got> got;
    for (const char* path : kFaults) {
        // References into a std::map stay valid as more entries are added, so each callback can
        // keep its own slot.
        Got& g = got[path];
        HttpClient::get(server->url(path), [&g, this](const HttpResponse& r) {
            g.onMain = std::this_thread::get_id() == mainThread;
            g.response = r;
        });
    }
    // The requests are queued, not carried out by the caller: nothing has completed yet.
    for (const auto& [path, g] : got) EXPECT_FALSE(g.response.has_value()) << path;
    // Together with the empty slots above, this shows the work is under way but has not been
    // reported to the caller.
    EXPECT_GT(HttpClient::activeTransfers(), 0);
    // A sound request made behind the faults still gets through.
    std::optional<HttpResponse> ok;
    HttpClient::get(server->url("/ok"), [&](const HttpResponse& r) { ok = r; });

    // Callbacks are delivered while the queue is pumped, so the wait ends only when every fault
    // and the sound request have reported.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& [path, g] : got)
            if (!g.response) return false;
        return ok.has_value();
    }));
    for (const auto& [path, g] : got) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(g.onMain);
        EXPECT_FALSE(g.response->ok);
        EXPECT_FALSE(g.response->error.empty());
        // A failed response may still hold what arrived before the fault, but never more than
        // maxResponseBytes.
        EXPECT_LE(g.response->body.size(), 64u * 1024u);
    }
    EXPECT_TRUE(ok->ok) << ok->error;
    EXPECT_EQ(ok->body, "fine");
    // Neither the file address nor more than the allowed number of redirects was followed.
    size_t loops = 0;
    for (const std::string& r : server->requests()) loops += r == "/loop";
    EXPECT_GE(loops, 1u);
    // The first request plus one for each redirect allowed: with a limit of 5, for example, /loop
    // may be seen at most 6 times.
    EXPECT_LE(loops, 1u + size_t(HttpClient::limits().maxRedirects));
}

TEST_P(NetworkFaultTest, DownloadsOfFaultsLeaveNoFileUnderTheFinalName) {
    struct Got {
        bool done = false, success = false, onMain = false;
    };
    // Held until the end of the test, so that no downloader is destroyed while its transfer is
    // running.
    std::vector<std::unique_ptr<FileDownloader>> downloaders;
    std::map<std::string, Got> got;
    for (const char* path : kFaults) {
        auto d = std::make_unique<FileDownloader>();
        Got& g = got[path];
        // Each callback replaces the whole slot, so a success reported after an error would still
        // be caught below.
        d->setOnSuccess([&g, this](const eng::DownloadTask&) {
            g = Got{true, true, std::this_thread::get_id() == mainThread};
        });
        d->setOnError([&g, this](const eng::DownloadTask&, FileDownloader::ErrorCode, const std::string&) {
            g = Got{true, false, std::this_thread::get_id() == mainThread};
        });
        // The leading slash is dropped from the route, so "/stall" is to be saved as
        // internal/finalstall.png. All targets share one folder, which lets a single listing check
        // them.
        d->createDownloadFileTask(server->url(path),
                                  dir / ("internal/final" + std::string(path).substr(1) + ".png"), path);
        downloaders.push_back(std::move(d));
    }
    for (const auto& [path, g] : got) EXPECT_FALSE(g.done) << path;
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& [path, g] : got)
            if (!g.done) return false;
        return true;
    }));
    for (const auto& [path, g] : got) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(g.success);
        EXPECT_TRUE(g.onMain);
    }
    for (const auto& d : downloaders) EXPECT_EQ(d->runningTasks(), 0);
    // Neither a final name nor a left-over temporary file.
    EXPECT_EQ(listDir(dir / "internal"), std::vector<std::string>{});
}

TEST_P(NetworkFaultTest, PictureThatIsNoPictureNeverTakesItsName) {
    // A promotion unit whose picture address answers 200 with a page instead of a PNG.
    NuvikCrossAds::reset();
    // Recording has to be on before parseAds(), which starts the download.
    eng::EventStream::startRecording();
    NuvikCrossAds::_jsonData =
        R"({"ads":[{"id_unit":4,"name_unit":"icon_ads1","url_image":")" + server->url("/notpng") + R"("}]})";
    NuvikCrossAds::parseAds();
    ASSERT_EQ(NuvikCrossAds::adsVector.size(), 1u);
    // Waits for both signs of the end, the cleared busy flags and at least two download events,
    // because the last event is examined below.
    ASSERT_TRUE(pumpUntil([] {
        for (bool busy : NuvikCrossAds::_isDownloading)
            if (busy) return false;
        return eng::EventStream::recorded("download").size() >= 2;
    }));
    // One request exactly: the refused picture was not asked for again.
    EXPECT_EQ(server->requests(), std::vector<std::string>{"/notpng"});
    const auto events = eng::EventStream::recorded("download");
    EXPECT_EQ(events.back()["result"], "error");
    // Neither the final name nor a temporary file; the unit counts as not loaded.
    EXPECT_EQ(listDir(dir / "internal"), std::vector<std::string>{});
    EXPECT_FALSE(NuvikCrossAds::isLoaded("icon_ads1"));
    EXPECT_TRUE(eng::Log::contains("content refused"));
    // The catalogue's state is static, so it is cleared here for the tests that follow in the same
    // process.
    NuvikCrossAds::reset();
}

// Runs each test above once per transport and ends its name in Plain or Tls.
INSTANTIATE_TEST_SUITE_P(PlainAndTls, NetworkFaultTest, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? std::string("Tls") : std::string("Plain");
});

// Holds only the client side and the certificates. The test makes a server for each case, since a
// server keeps one certificate for its whole life.
class CertificateFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::MainQueue::reset();
        HttpClient::reset();
        eng::Files::setWritablePath(dir.path());
        ASSERT_TRUE(TestCertificates::write(dir.path()));
        HttpClient::setCaFile(dir / "ca.pem");
    }
    void TearDown() override {
        HttpClient::reset();
        pumpUntil([] { return HttpClient::activeTransfers() == 0; });
        eng::MainQueue::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
    }
    TempDir dir;
};

// Tries the plain request and the file download against each certificate, as both must come to the
// same verdict. Only "good" may pass; the others are self-signed, expired or made for another
// host.
TEST_F(CertificateFaultTest, OnlyAValidCertificateForTheHostFromTheTrustedAuthorityPasses) {
    struct Case {
        const char* cert;
        bool ok;
    };
    for (const Case& c :
         {Case{"good", true}, Case{"selfsigned", false}, Case{"expired", false}, Case{"otherhost", false}}) {
        SCOPED_TRACE(c.cert);
        FaultServer tls(dir / (std::string(c.cert) + ".pem"), dir / (std::string(c.cert) + ".key"));
        std::optional<HttpResponse> got;
        HttpClient::get(tls.url("/ok"), [&](const HttpResponse& r) { got = r; });
        FileDownloader d;
        std::optional<bool> downloaded;
        d.setOnSuccess([&](const eng::DownloadTask&) { downloaded = true; });
        d.setOnError([&](const eng::DownloadTask&, FileDownloader::ErrorCode, const std::string&) {
            downloaded = false;
        });
        const std::string target = dir / (std::string("internal/") + c.cert + ".json");
        d.createDownloadFileTask(tls.url("/ok"), target, c.cert);
        // Both results start out empty, so the wait tells "not reported yet" from "failed".
        ASSERT_TRUE(pumpUntil([&] { return got.has_value() && downloaded.has_value(); }));
        EXPECT_EQ(got->ok, c.ok) << got->error;
        EXPECT_EQ(got->body, c.ok ? "fine" : "");
        EXPECT_EQ(*downloaded, c.ok);
        // The target is named after the certificate, so a file saved by the good case cannot be
        // mistaken for one left by a refused case.
        EXPECT_EQ(eng::Files::exists(target), c.ok);
        // A refused certificate means no request was ever sent over that connection.
        EXPECT_EQ(tls.requests().size(), c.ok ? 2u : 0u);
    }
}

}  // namespace

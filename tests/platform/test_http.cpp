#include <gtest/gtest.h>

#include <sys/wait.h>

#include <optional>
#include <thread>

#include "BuildPaths.h"
#include "LoopbackServer.h"
#include "TestSupport.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"

using eng::FileDownloader;
using eng::HttpClient;
using eng::HttpResponse;

namespace {

class NetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::MainQueue::reset();
        HttpClient::reset();
        // Small limits make the failures quick and exact. A response held in memory may have 1000
        // bytes and a download 4 << 20 = 4194304, so 300000 bytes are too many for the one and
        // fine for the other.
        eng::HttpLimits limits;
        limits.connectTimeout = 2.0;
        limits.totalTimeout = 1.0;  // the hanging server gives up quickly
        limits.lowSpeedTime = 1;
        limits.maxResponseBytes = 1000;
        limits.maxDownloadBytes = 4 << 20;
        HttpClient::setLimits(limits);
        eng::Files::setWritablePath(dir.path());
        eng::EventStream::reset();
        eng::EventStream::startRecording();
        // SetUp runs on the thread that later pumps the queue, so callbacks can compare their own
        // thread with this one.
        mainThread = std::this_thread::get_id();
    }
    // The order matters: the client is stopped, the pump runs until no transfer is active, and
    // only then is the queue reset. Resetting the queue first would let a late completion land in
    // it and run during the next test.
    void TearDown() override {
        HttpClient::reset();
        pumpUntil([] { return HttpClient::activeTransfers() == 0; });
        eng::MainQueue::reset();
        eng::EventStream::reset();
        eng::BuildSettings::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
    }

    // Turns the asynchronous get into a blocking call. The callback fills the locals while
    // pumpUntil runs the main queue, and its thread is compared with the one noted in SetUp. If no
    // answer comes, the test is marked as failed and an empty response is returned.
    HttpResponse fetch(const std::string& url) {
        std::optional<HttpResponse> got;
        bool onMain = false;
        HttpClient::get(url, [&](const HttpResponse& r) {
            onMain = std::this_thread::get_id() == mainThread;
            got = r;
        });
        EXPECT_TRUE(pumpUntil([&] { return got.has_value(); })) << url;
        EXPECT_TRUE(onMain) << "completion ran off the main thread";
        return got.value_or(HttpResponse{});
    }

    // Members are destroyed in reverse order after TearDown, so the server stops before the folder
    // goes.
    TempDir dir;
    LoopbackServer server;
    std::thread::id mainThread;
};

TEST_F(NetworkTest, GetOutcomes) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x";
    struct Case {
        std::string name, url;
        bool ok;
        long status;
        std::string body, error;
    };
    // The status tells how far a request got: 0 if no response arrived, otherwise the code
    // received, even when the body is then refused. So 1001 bytes give status 200 with an empty
    // body, while exactly 1000 pass. A 404 or 500 still delivers its body along with the error.
    // Three redirects are followed and eight are too many; the status is then the 302 of the last
    // response.
    const Case cases[] = {
        {"success", server.url("/page/a"), true, 200, "page a", ""},
        {"not found", server.url("/status/404"), false, 404, "status body", "status 404"},
        {"server error", server.url("/status/500"), false, 500, "status body", "status 500"},
        {"refused", refused, false, 0, "", "cannot connect"},
        {"never answers", server.url("/hang"), false, 0, "", "timeout"},
        {"announced too large", server.url("/bytes/1001"), false, 200, "", "too large"},
        {"streamed too large", server.url("/stream/5000"), false, 200, "", "too large"},
        {"at the cap", server.url("/bytes/1000"), true, 200, std::string(1000, 'x'), ""},
        {"redirects followed", server.url("/redirect/3"), true, 200, "page end", ""},
        {"redirect cap", server.url("/redirect/8"), false, 302, "", "too many redirects"},
        {"redirect to another protocol", server.url("/to-ftp"), false, 302, "", "protocol not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse r = fetch(c.url);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(NetworkTest, OnlyHttpAndHttpsAreRequested) {
    // The addresses fail in different ways: another scheme, no host after the slashes, no scheme,
    // a raw space, or no text at all. The two without a host show that a permitted scheme is not
    // enough.
    const char* bad[] = {"ftp://127.0.0.1/x",
                         "file:///etc/passwd",
                         "gopher://h/",
                         "javascript:alert(1)",
                         "http://",
                         "https:///path",
                         "127.0.0.1/x",
                         "http://h/a b",
                         ""};
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        eng::EventStream::clearRecorded();
        eng::Log::clear();
        // A refused address still completes through the callback on the main thread, so a caller
        // needs no second error path.
        const HttpResponse r = fetch(url);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "bad address");
        // Events stand for requests made, so an address refused beforehand leaves a log line but
        // no event.
        EXPECT_TRUE(eng::EventStream::recorded("http").empty());
        EXPECT_EQ(eng::Log::lines().size(), 1u);
    }
    // The scheme is matched without regard to case.
    EXPECT_TRUE(HttpClient::isAllowedUrl("HTTPS://Example.com/x"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetworkTest, RequestsAreEmittedWithSecretsMasked) {
    ASSERT_TRUE(eng::BuildSettings::set("content.key", "k3y-s3cr3t-value"));
    const std::string key = eng::BuildSettings::get("content.key");
    // The key travels under two parameter names, key here and k below, and must be masked under
    // both, while platform and package stay readable.
    const std::string url = server.url("/page/open?key=" + key + "&platform=android&package=com.x");
    const std::string other = server.url("/status/404?k=" + key);
    fetch(url);
    fetch(other);
    const auto events = eng::EventStream::recorded("http");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["url"], server.url("/page/open?key=<masked>&platform=android&package=com.x"));
    EXPECT_EQ(events[1]["url"], server.url("/status/404?k=<masked>"));
    // The server did get the real key.
    EXPECT_EQ(server.requests().at(0), "/page/open?key=" + key + "&platform=android&package=com.x");
    // The log is another place where the key could appear, so each line is searched for it.
    for (const std::string& line : eng::Log::lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

// --- file downloads ---

struct Outcome {
    // Stays false until one of the callbacks has run. It is needed because success is false both
    // for a failed download and for one still pending.
    bool done = false;
    bool success = false;
    bool onMain = false;
    FileDownloader::ErrorCode code = FileDownloader::ErrorCode::None;
    std::string id;
};

// Installs both callbacks, each of which replaces the whole Outcome, so the latest report wins.
// They hold a reference to it, so it must still exist whenever a callback runs; the thread id is
// copied.
void watch(FileDownloader& d, Outcome& o, std::thread::id mainThread) {
    d.setOnSuccess([&o, mainThread](const eng::DownloadTask& t) {
        o = Outcome{true, true, std::this_thread::get_id() == mainThread, FileDownloader::ErrorCode::None,
                    t.identifier};
    });
    d.setOnError(
        [&o, mainThread](const eng::DownloadTask& t, FileDownloader::ErrorCode c, const std::string&) {
            o = Outcome{true, false, std::this_thread::get_id() == mainThread, c, t.identifier};
        });
}

TEST_F(NetworkTest, DownloadOutcomesLeaveOnlyCompleteFiles) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x";
    using E = FileDownloader::ErrorCode;
    struct Case {
        std::string name, url;
        E code;
    };
    // Network covers a refused connection as well as a timeout, and TooLarge covers an announced
    // length as well as a stream that runs past the cap. The unsupported scheme is a BadRequest
    // and never reaches the network.
    const Case cases[] = {
        {"success", server.url("/bytes/300000"), E::None},
        {"not found", server.url("/status/404"), E::HttpStatus},
        {"refused", refused, E::Network},
        {"never answers", server.url("/hang"), E::Network},
        {"larger than the cap, announced", server.url("/bytes/5000000"), E::TooLarge},
        {"larger than the cap, streamed", server.url("/stream/5000000"), E::TooLarge},
        {"not http", "ftp://127.0.0.1/x", E::BadRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier copy stays in place when a download fails.
        const std::string target = dir / "internal/unit_icon_ads1_ads.png";
        ASSERT_TRUE(eng::Files::write(target, "old picture"));
        // A new downloader for each case, so no task or callback carries over from the one before.
        FileDownloader d;
        Outcome o;
        watch(d, o, mainThread);
        eng::Log::clear();
        d.createDownloadFileTask(c.url, target, "unit_icon_ads1_ads.png");
        ASSERT_TRUE(pumpUntil([&] { return o.done; }));
        EXPECT_EQ(eng::Log::lines().size(), c.code == E::None ? 0u : 1u);
        EXPECT_TRUE(o.onMain);
        EXPECT_EQ(o.id, "unit_icon_ads1_ads.png");
        EXPECT_EQ(o.success, c.code == E::None);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(eng::Files::readByteString(target),
                  c.code == E::None ? std::string(300000, 'x') : std::string("old picture"));
        // The listing shows that no temporary file is left after success or failure, which reading
        // the target alone would not reveal.
        EXPECT_EQ(listDir(dir / "internal"), std::vector<std::string>{"unit_icon_ads1_ads.png"});
        EXPECT_EQ(d.runningTasks(), 0);
    }
}

TEST_F(NetworkTest, ContentCheckSeesTheWholeFileBeforeItTakesTheName) {
    using E = FileDownloader::ErrorCode;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        const std::string target = dir / "internal/unit_icon_ads1_ads.png";
        ASSERT_TRUE(eng::Files::write(target, "old picture"));
        FileDownloader d;
        Outcome o;
        watch(d, o, mainThread);
        std::string seen;
        bool targetWasOld = false;
        // The path passed in is that of the finished temporary file, not of the target, and the
        // return value decides whether the rename takes place. Reading the target from inside the
        // check shows that it has not been replaced yet.
        d.setContentCheck([&](const std::string& path) {
            seen = eng::Files::readByteString(path);
            targetWasOld = eng::Files::readByteString(target) == "old picture";
            return accept;
        });
        eng::Log::clear();
        d.createDownloadFileTask(server.url("/bytes/300000"), target, "unit_icon_ads1_ads.png");
        ASSERT_TRUE(pumpUntil([&] { return o.done; }));
        // The check ran on the complete data while the old file still had the name.
        EXPECT_EQ(seen, std::string(300000, 'x'));
        EXPECT_TRUE(targetWasOld);
        EXPECT_TRUE(o.onMain);
        EXPECT_EQ(o.success, accept);
        // A refusal by the check has its own code, so it can be told from a failed transfer.
        EXPECT_EQ(o.code, accept ? E::None : E::Content);
        EXPECT_EQ(eng::Log::lines().size(), accept ? 0u : 1u);
        EXPECT_EQ(eng::Files::readByteString(target), accept ? std::string(300000, 'x') : "old picture");
        EXPECT_EQ(listDir(dir / "internal"), std::vector<std::string>{"unit_icon_ads1_ads.png"});
    }
}

TEST_F(NetworkTest, TargetIsAbsentUntilTheWholeFileIsThere) {
    const std::string target = dir / "internal/NUVAds.json";  // the folder does not exist yet
    // 3145728 bytes, which stays below the fixture's download cap of 4194304. Half of it, 1572864,
    // is what the first wait looks for.
    const size_t size = 3 << 20;
    FileDownloader d;
    Outcome o;
    watch(d, o, mainThread);
    // Set before the task starts, or the server might send the whole file before the hold takes
    // effect.
    server.holdStreams();  // half the file arrives, then the server waits
    d.createDownloadFileTask(server.url("/stream/" + std::to_string(size)), target, "NUVAds.json");
    // Finds the temporary file by its prefix, because the end of its name varies. It gives -1
    // while there is none, which is below any real size, so the wait goes on.
    const auto partSize = [&] {
        for (const std::string& f : listDir(dir / "internal"))
            if (f.rfind(".NUVAds.json.part-", 0) == 0) return eng::Files::size(dir / ("internal/" + f));
        return int64_t{-1};
    };
    // Mid-download: the data grows under a temporary name, never under the target's.
    ASSERT_TRUE(pumpUntil([&] { return partSize() >= static_cast<int64_t>(size / 2); }));
    EXPECT_FALSE(o.done);
    EXPECT_FALSE(eng::Files::exists(target));
    server.releaseStreams();
    // From then on the target, if there, is whole: the rename happens on the worker and the
    // success reaches the main thread a little later.
    ASSERT_TRUE(pumpUntil([&] {
        // Checked on each pass of the pump and not just at the end, so a target that shows up with
        // part of the data is caught.
        if (!o.done && eng::Files::exists(target)) {
            EXPECT_EQ(eng::Files::size(target), static_cast<int64_t>(size));
        }
        return o.done;
    }));
    ASSERT_TRUE(o.success);
    EXPECT_EQ(eng::Files::size(target), static_cast<int64_t>(size));
    EXPECT_EQ(listDir(dir / "internal"), std::vector<std::string>{"NUVAds.json"});
    const auto events = eng::EventStream::recorded("download");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["id"], "NUVAds.json");
    EXPECT_EQ(events[1]["result"], "success");
}

TEST_F(NetworkTest, TargetsOutsideTheWritableFolderAreRefused) {
    // In turn: a path that climbs out with "..", an absolute path elsewhere, a folder without a
    // file name, and the writable folder itself.
    const std::string targets[] = {dir / "internal/../../escape.png", "/tmp/kb-elsewhere.png",
                                   dir / "internal/", dir.path()};
    for (const std::string& t : targets) {
        SCOPED_TRACE(t);
        FileDownloader d;
        Outcome o;
        watch(d, o, mainThread);
        d.createDownloadFileTask(server.url("/page/x"), t, "x");
        // The refusal arrives through the error callback like other failures, so the queue has to
        // be pumped for it as well.
        ASSERT_TRUE(pumpUntil([&] { return o.done; }));
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.code, FileDownloader::ErrorCode::File);
    }
    // The target is checked before anything is sent, so none of these tasks reached the server.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path().parent_path() /
                                         "escape.png"));
}

TEST_F(NetworkTest, DestroyedDownloaderAbandonsItsTasks) {
    const std::string target = dir / "internal/hang.png";
    Outcome o;
    {
        FileDownloader d;
        watch(d, o, mainThread);
        d.createDownloadFileTask(server.url("/hang"), target, "hang.png");
        // Waiting until the server has seen the request makes sure that the downloader is
        // destroyed with a transfer under way, not before it began.
        ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
    }
    ASSERT_TRUE(pumpUntil([] { return HttpClient::activeTransfers() == 0; }));
    // A completion may already have been queued when the downloader went, so the queue is emptied
    // to show that it is not delivered. It would write to o, which is why o is declared outside
    // the block.
    eng::MainQueue::drain();
    EXPECT_FALSE(o.done);
    EXPECT_TRUE(listDir(dir / "internal").empty());
}

TEST_F(NetworkTest, CallbackMayReplaceItsOwnDownloader) {
    // Like a catalogue whose success callback starts the next download in the same slot.
    std::unique_ptr<FileDownloader> slot = std::make_unique<FileDownloader>();
    std::vector<std::string> done;
    // Declared before it is assigned, so that the lambda can capture it by reference and call it
    // again from the success callback.
    std::function<void(const std::string&, const std::string&)> start;
    start = [&](const std::string& path, const std::string& id) {
        slot = std::make_unique<FileDownloader>();  // destroys the one whose callback is running
        slot->setOnSuccess([&](const eng::DownloadTask& t) {
            // The identifier is stored before start is called. Starting the second download
            // destroys the downloader whose callback this is, so t and the captures may be gone
            // afterwards and nothing may use them after that call.
            done.push_back(t.identifier);
            if (t.identifier == "first") start("/page/second", "second");
        });
        slot->createDownloadFileTask(server.url(path), dir / ("internal/" + id), id);
    };
    start("/page/first", "first");
    ASSERT_TRUE(pumpUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(eng::Files::readText(dir / "internal/second"), "page second");
}

TEST_F(NetworkTest, ManyDownloadsAtOnceAllComplete) {
    FileDownloader d;
    // Plain ints are enough, since both callbacks run on the main thread inside pumpUntil.
    int ok = 0, failed = 0;
    d.setOnSuccess([&](const eng::DownloadTask&) { ++ok; });
    d.setOnError([&](const eng::DownloadTask&, FileDownloader::ErrorCode, const std::string&) { ++failed; });
    // A hanging transfer must not hold up the others on the shared worker.
    d.createDownloadFileTask(server.url("/hang"), dir / "internal/h", "h");
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        d.createDownloadFileTask(server.url(std::string("/page/").append(n)),
                                 dir / std::string("internal/p").append(n), std::string("p").append(n));
    }
    // Only the pages are waited for here. The hanging transfer is counted separately below, where
    // the time limit from SetUp ends it with one error.
    ASSERT_TRUE(pumpUntil([&] { return ok == 24; }));
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(eng::Files::readText(dir / std::string("internal/p").append(n)),
                  std::string("page ").append(n));
    }
    ASSERT_TRUE(pumpUntil([&] { return failed == 1; }));
}

}  // namespace

namespace {

// HTTPS against a loopback server with a certificate made for the test: verification is on, so
// the certificate is refused unless the test names it as a trusted authority, and a trusted
// certificate for another host name is refused as well.
class TlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::MainQueue::reset();
        HttpClient::reset();
        // Two self-signed certificates that differ in the name they are issued for: one for the
        // address the tests connect to, the other for a host they never use. Being self-signed,
        // each is its own authority, so its .pem file can later be named as the trusted one.
        for (const auto& [name, san] : {std::pair<std::string, std::string>{"good", "IP:127.0.0.1"},
                                        {"otherhost", "DNS:other.example"}}) {
            // The -nodes option leaves the key without a passphrase, so the server can load it
            // with nobody to type one.
            const std::string cmd =
                "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                "-days 2 -subj /CN=kb-test -addext subjectAltName=" +
                san + " -keyout '" + (dir / name) + ".key' -out '" + (dir / name) + ".pem' 2>/dev/null";
            // A fatal failure in SetUp keeps the test body from running, so a failing openssl
            // shows up here with its command instead of as a puzzling connection error later.
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
    }
    void TearDown() override {
        HttpClient::reset();
        pumpUntil([] { return HttpClient::activeTransfers() == 0; });
        eng::MainQueue::reset();
        eng::Log::setEchoToStderr(true);
    }
    HttpResponse fetch(const std::string& url) {
        std::optional<HttpResponse> got;
        HttpClient::get(url, [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(pumpUntil([&] { return got.has_value(); }));
        return got.value_or(HttpResponse{});
    }
    TempDir dir;
};

TEST_F(TlsTest, ProcessExitsCleanlyWhileTransfersRun) {
    // The server lives here, so that the child holds no thread but its own worker's: it keeps
    // streaming until the child has gone.
    LoopbackServer server(dir / "good.pem", dir / "good.key");
    // Several runs: the moment of exit relative to the worker's reads varies.
    size_t requestsBefore = 0;
    for (int run = 0; run < 5; ++run) {
        // The child leaves its downloader on purpose (so it is mid-transfer at exit): sanitizer
        // builds are told not to count it as leaked.
        const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + buildpaths::httpExitChild +
                                " '" + (dir / "good.pem") + "' '" + server.base() + "' '" + dir.path() + "'";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "run " << run << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "run " << run;
        // Exit code 0 says the download's data was flowing, so its request reached the server;
        // the four plain transfers may still be in their handshakes on a loaded machine (an exit
        // mid-transfer all the same), so they are not counted.
        EXPECT_TRUE(server.waitFor(requestsBefore + 1)) << "run " << run;
        requestsBefore = server.requests().size();
    }
    // The abandoned download left nothing behind.
    for (const std::string& f : listDir(dir.path())) EXPECT_EQ(f.find("big.bin"), std::string::npos) << f;
}

// A downloader whose only address was refused (not http or https), kept to the end of the
// process: going away at exit it must not start the HTTP worker (whose thread and exit handler
// would come after the log and the main queue are torn down: a use after free under ASan).
TEST_F(NetworkTest, ADownloaderThatNeverReachedTheNetworkStartsNothingAtExit) {
    const std::string cmd = std::string(buildpaths::httpExitChild) + " refused '" + dir.path() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the address was not refused at once; 4: a thread started at exit";
}

TEST_F(NetworkTest, LeftoversOfAKilledProcessAreRemoved) {
    // What a process killed mid-download leaves: a temporary file under another process id.
    const std::string stale = dir / "internal/.NUVAds.json.part-999999999-0";
    const std::string otherTarget = dir / "internal/.unit_x_ads.png.part-999999999-0";
    ASSERT_TRUE(eng::Files::write(stale, "half"));
    ASSERT_TRUE(eng::Files::write(otherTarget, "half"));
    FileDownloader d;
    Outcome o;
    watch(d, o, mainThread);
    // No clean-up call is made: downloading the same target is what clears its old temporary
    // files.
    d.createDownloadFileTask(server.url("/page/catalogue"), dir / "internal/NUVAds.json", "NUVAds.json");
    ASSERT_TRUE(pumpUntil([&] { return o.done; }));
    EXPECT_TRUE(o.success);
    EXPECT_FALSE(eng::Files::exists(stale));
    EXPECT_TRUE(eng::Files::exists(otherTarget));  // another target's leftovers go with its own download
}

TEST_F(TlsTest, CertificatesAreVerified) {
    struct Case {
        const char* name;
        const char* serverCert;
        const char* trusted;  // "" = the system's authorities only
        bool ok;
    };
    // The first two cases differ only in the trusted file, so that alone decides the result. In
    // the third the authority is trusted, which leaves the host name as the reason for refusal:
    // the certificate names other.example and the connection goes to 127.0.0.1.
    const Case cases[] = {
        {"unknown authority", "good", "", false},
        {"trusted authority", "good", "good", true},
        {"trusted but for another host", "otherhost", "otherhost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer tls(dir / (std::string(c.serverCert) + ".pem"),
                           dir / (std::string(c.serverCert) + ".key"));
        // Set on each pass, even to an empty path, so the authority of one case does not carry
        // over to the next.
        HttpClient::setCaFile(c.trusted[0] ? dir / (std::string(c.trusted) + ".pem") : std::string());
        const HttpResponse r = fetch(tls.url("/page/secure"));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.body, c.ok ? "page secure" : "");
        if (!c.ok) {
            EXPECT_EQ(r.error, "certificate not trusted");
        }
        // Nothing is requested over a connection whose certificate was refused.
        EXPECT_EQ(tls.requests().size(), c.ok ? 1u : 0u);
    }
}

}  // namespace

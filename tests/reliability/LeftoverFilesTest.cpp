// Two copies of the game on one data folder, and the temporaries a killed copy left: a
// temporary is removed only when the process named in it has ended; another live copy's
// download, file write or store creation in progress is never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ClosedPort.h"
#include "TestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Leftovers.h"
#include "engine/platform/SettingsStore.h"
#include "advertising/NuvikCrossAds.h"

namespace {

// A process id that existed and has ended.
std::string endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return std::to_string(pid);
}

class LeftoverFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::MainQueue::reset();
        eng::HttpClient::reset();
        eng::Files::setWritablePath(dir.path());
        eng::SettingsStore::reset();
        // Another copy of the game, alive for the whole test.
        other = ::fork();
        if (other == 0) {
            for (;;) ::pause();
        }
        ASSERT_GT(other, 0);
    }
    void TearDown() override {
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
        eng::SettingsStore::reset();
        eng::HttpClient::reset();
        eng::MainQueue::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
    }
    bool present(const std::string& name) const { return std::filesystem::exists(dir / name); }

    TempDir dir;
    pid_t other = -1;
};

TEST_F(LeftoverFilesTest, OnlyTheTemporariesOfEndedProcessesAreRemoved) {
    const std::string ended = endedProcess(), live = std::to_string(other);
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".icon_ads1.part-" + ended + "-0", true},   {".icon_ads1.part-" + live + "-0", false},
        {".icon_ads1.part-x" + ended + "-0", false},  // not a name of ours
        {"settings.sqlite.new-" + ended, true},      {"settings.sqlite.new-" + ended + "-wal", true},
        {"settings.sqlite.new-" + live, false},      {"tbbt.zip.tmp-" + ended + "-4", true},
        {"tbbt.zip.tmp-" + live + "-4", false},      {"tbbt.zip.tmp-" + ended + "x", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(eng::Files::write(dir / c.name, "partial"));

    // A download of the unit's picture, a write of the joined key file, a start of the store.
    eng::FileDownloader downloader;
    downloader.createDownloadFileTask(ClosedPort::base() + "icon_ads1.png", dir / "icon_ads1", "icon");
    ASSERT_TRUE(eng::Files::write(dir / "tbbt.zip", "zip"));
    eng::SettingsStore::setInt("HighTebakCepat", 1);
    ASSERT_TRUE(pumpUntil([&] { return downloader.runningTasks() == 0; }));

    for (const Case& c : cases) EXPECT_EQ(present(c.name), !c.removed) << c.name;
}

// At every start the partial downloads of ended runs go, whatever picture they were for: one
// that no catalogue names again would otherwise keep its partial file for good.
TEST_F(LeftoverFilesTest, AStartRemovesThePartialDownloadsOfEndedRuns) {
    const std::string ended = endedProcess(), live = std::to_string(other);
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".unit_gone_ads.png.part-" + ended + "-0", true}, {".NUVAds.json.part-" + ended + "-12", true},
        {".icon_ads2.part-" + live + "-0", false},         {"unit_gone_ads.png", false},
        {".unit_x_ads.png.part-x" + ended, false},         {"notes.part-", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(eng::Files::write(dir / ("internal/" + c.name), "partial"));
    NuvikCrossAds::reset();
    NuvikCrossAds::initWithPackageName("p");  // no catalogue service: nothing is fetched
    NuvikCrossAds::reset();
    for (const Case& c : cases) EXPECT_EQ(present("internal/" + c.name), !c.removed) << c.name;
}

// Run by another user than the owner of a live process (a second copy of the game under another
// account on a shared folder): asking whether that process exists is refused, and refused means
// it exists, so its temporary stays; an ended process's goes. The test runs as root in CI, so a
// child gives up root to run the removal.
TEST_F(LeftoverFilesTest, AnotherUserLeavesALiveProcesssTemporary) {
    const bool root = ::geteuid() == 0;
    // Live and not this user's: the other copy (root's) from a child run as nobody, or else
    // the first process of the system.
    const std::string ended = endedProcess(), live = root ? std::to_string(other) : "1";
    const std::string shared = dir / "shared/";
    std::filesystem::create_directories(shared);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(shared.c_str(), 0777);
    const std::string liveFile = ".icon_ads1.part-" + live + "-0", endedFile = ".icon_ads1.part-" + ended + "-0";
    ASSERT_TRUE(eng::Files::write(shared + liveFile, "partial"));
    ASSERT_TRUE(eng::Files::write(shared + endedFile, "partial"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::_exit(eng::Leftovers::removeOfEndedProcesses(shared, ".icon_ads1.part-") == 1 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become another user; 4: not one file removed";
    EXPECT_TRUE(std::filesystem::exists(shared + liveFile)) << "the live process's temporary went";
    EXPECT_FALSE(std::filesystem::exists(shared + endedFile));
}

}  // namespace

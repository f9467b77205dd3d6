// Two copies of the game on one data folder, and the temporaries a killed copy left: a
// temporary is removed only when the process named in it has ended; another live copy's
// download, file write or store creation in progress is never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "ClosedPort.h"
#include "TestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"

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

}  // namespace

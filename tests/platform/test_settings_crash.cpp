// Settings survive a crash: a child writing increasing values is killed (SIGKILL) at random
// moments; after every kill the store must open without being set aside and hold either the
// last value the child saw acknowledged or the one after it (a write that was in flight).
// KB_CRASH_KILLS sets the number of kills (the default keeps CTest quick).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "BuildPaths.h"
#include "TestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"

extern char** environ;

namespace {

// Reads every complete 4-byte acknowledgement available on fd; returns false at end of stream.
bool drainAcks(int fd, std::string& pending, int32_t* last, int64_t* count) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) return false;
        pending.append(buf, static_cast<size_t>(n));
        while (pending.size() >= 4) {
            int32_t v;
            std::memcpy(&v, pending.data(), 4);
            pending.erase(0, 4);
            *last = v;
            ++*count;
        }
    }
}

TEST(SettingsCrash, StoreSurvivesKillsAtRandomMoments) {
    eng::Log::setEchoToStderr(false);
    TempDir dir;
    const std::string store = dir / "settings.sqlite";
    const char* env = std::getenv("KB_CRASH_KILLS");
    const int kills = env ? std::atoi(env) : 60;
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 20000);

    int32_t lastAck = 0;
    int64_t acks = 0;
    int killedWithWriteInFlight = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kills; ++k) {
        int pipeFd[2];
        ASSERT_EQ(::pipe2(pipeFd, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
        std::string child = buildpaths::settingsCrashChild;
        char* argv[] = {child.data(), const_cast<char*>(store.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFd[1]);
        ::fcntl(pipeFd[0], F_SETFL, O_NONBLOCK);

        // One kill in four lands at a random moment of start-up (before or while the store is
        // opened or created); the others at a random moment after the first write was
        // acknowledged, so that slow builds (sanitizers) still kill mid-write.
        std::string pending;
        const bool duringStartup = k % 4 == 0;
        if (!duringStartup) {
            const int64_t before = acks;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (acks == before && std::chrono::steady_clock::now() < limit) {
                drainAcks(pipeFd[0], pending, &lastAck, &acks);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(rng));
        while (std::chrono::steady_clock::now() < killAt) {
            drainAcks(pipeFd[0], pending, &lastAck, &acks);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
        const int flags = ::fcntl(pipeFd[0], F_GETFL);
        ::fcntl(pipeFd[0], F_SETFL, flags & ~O_NONBLOCK);
        while (drainAcks(pipeFd[0], pending, &lastAck, &acks)) {
        }
        ::close(pipeFd[0]);

        eng::Log::clear();
        eng::SettingsStore::setFilePath(store);
        const int stored = eng::SettingsStore::getInt("counter", 0);
        eng::SettingsStore::reset();
        ASSERT_FALSE(eng::Log::contains("set aside")) << "kill " << k << ": " << eng::Log::lines().front();
        ASSERT_TRUE(stored == lastAck || stored == lastAck + 1)
            << "kill " << k << ": stored " << stored << ", last acknowledged " << lastAck;
        if (stored == lastAck + 1) ++killedWithWriteInFlight;
        // The next child continues from what is stored.
        lastAck = stored;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "crash survival: %d kills (one in four during start-up), %lld acknowledged writes, %d kills between "
        "a durable write "
        "and its acknowledgement, %.1f s\n",
        kills, static_cast<long long>(acks), killedWithWriteInFlight, seconds);
    // The test is only meaningful if the children got to write.
    EXPECT_GE(acks, kills * 3 / 4);
    eng::Log::setEchoToStderr(true);
}

}  // namespace

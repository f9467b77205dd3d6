// The ways out of the process that ExitPaths takes over, each in a child (they end it): exit()
// called while the run is on leaves through the closers with one line and the status it was
// given, before the exit handlers registered earlier (the holders' destructors) can run; a
// caught signal only asks the run to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/base/ExitPaths.h"

namespace {

struct Ended {
    int status = -1;  // exit status, -1 when killed by a signal
    std::string err;  // what the child wrote on standard error
};

Ended inChild(const std::function<void()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        body();
        ::_exit(99);
    }
    ::close(fds[1]);
    Ended e;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) e.err.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
    return e;
}

void holderDestroyed() {
    std::fputs("a holder was destroyed\n", stderr);
}

TEST(ExitPaths, AnExitCalledDuringTheRunClosesAndLeavesWithOneLine) {
    const Ended e = inChild([] {
        std::atexit(holderDestroyed);  // as a static holder made before the run
        eng::ExitPaths::reset();
        eng::ExitPaths::addCloser([] { std::fputs("closed\n", stderr); });
        eng::ExitPaths::runStarted();
        std::exit(7);  // a library giving up
    });
    EXPECT_EQ(e.status, 7);
    EXPECT_EQ(e.err,
              "closed\nkipra-bendera: the program was ended from outside the game while it ran (exit status 7); "
              "the settings are closed\n");
}

TEST(ExitPaths, AfterTheRunAnExitIsAnOrdinaryOneAndTheClosersRanOnce) {
    const Ended e = inChild([] {
        std::atexit(holderDestroyed);
        eng::ExitPaths::reset();
        eng::ExitPaths::addCloser([] { std::fputs("closed\n", stderr); });
        eng::ExitPaths::runStarted();
        eng::ExitPaths::runEnded();
        eng::ExitPaths::closeAll();
        std::exit(0);
    });
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err, "closed\na holder was destroyed\n");
}

TEST(ExitPaths, ASignalAsksTheRunToEndAndASecondLeavesAtOnce) {
    const Ended e = inChild([] {
        eng::ExitPaths::reset();
        eng::ExitPaths::catchSignals();
        ::raise(SIGTERM);
        std::fprintf(stderr, "caught %d\n", eng::ExitPaths::caughtSignal());
        std::fflush(stderr);
        ::raise(SIGHUP);
        std::fputs("still running\n", stderr);
    });
    EXPECT_EQ(e.status, 128 + SIGHUP);
    EXPECT_EQ(e.err, "caught " + std::to_string(SIGTERM) + "\nkipra-bendera: a second signal; leaving at once\n");
}

}  // namespace

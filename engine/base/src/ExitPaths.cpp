#include "engine/base/ExitPaths.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng {
namespace {

struct State {
    std::vector<std::function<void()>> closers;
    bool closed = false;
    bool exitWatched = false;
};

State& st() {
    // Never destroyed: the ways out run while static destructors may already have run.
    static State* s = new State();
    return *s;
}

volatile sig_atomic_t g_signal = 0;
std::atomic<bool> g_running{false};
std::atomic<bool> g_leaving{false};

void onSignal(int sig) {
    if (g_signal != 0) {
        // Asked twice: the run did not end at the first; leave without waiting for it.
        static const char kLine[] = "kipra-bendera: a second signal; leaving at once\n";
        ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        (void)ignored;
        ::_exit(128 + sig);
    }
    g_signal = sig;
}

void onExit(int status, void*) {
    if (!g_running.load()) return;
    ExitPaths::leaveNow("the program was ended from outside the game while it ran (exit status " +
                            std::to_string(status) + ")",
                        status);
}

}  // namespace

void ExitPaths::addCloser(std::function<void()> closer) {
    st().closers.push_back(std::move(closer));
}

void ExitPaths::catchSignals() {
    struct sigaction sa {};
    sa.sa_handler = &onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the driver sees its end
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int ExitPaths::caughtSignal() {
    return g_signal;
}

void ExitPaths::runStarted() {
    State& s = st();
    // Registered once, after the holders the run uses exist: exit handlers run in the reverse
    // order of registration, so this one comes before their destructors.
    if (!s.exitWatched) {
#ifdef __GLIBC__
        ::on_exit(&onExit, nullptr);
#else
        std::atexit([] { onExit(0, nullptr); });
#endif
        s.exitWatched = true;
    }
    g_running.store(true);
}

void ExitPaths::runEnded() {
    g_running.store(false);
    closeAll();
}

void ExitPaths::closeAll() {
    State& s = st();
    if (s.closed) return;
    s.closed = true;
    for (auto& closer : s.closers) closer();
}

void ExitPaths::leaveNow(const std::string& why, int status) {
    if (g_leaving.exchange(true)) ::_exit(status);  // a closer ended the process again
    g_running.store(false);
    closeAll();
    std::fflush(stdout);
    std::fprintf(stderr, "kipra-bendera: %s; the settings are closed\n", why.c_str());
    std::fflush(stderr);
    ::_exit(status);
}

void ExitPaths::reset() {
    State& s = st();
    s.closers.clear();
    s.closed = false;
    g_signal = 0;
    g_running.store(false);
    g_leaving.store(false);
}

}  // namespace eng

#pragma once
// The ways out of the process besides the end of the run: a signal (SIGTERM, SIGINT, SIGHUP), a
// library calling exit() while the game runs (the display's library does when the display goes
// away), the display lost. None of them may tear the scene tree down from under the running
// frame (static holders destroyed in whatever order exit runs them), and each must close what
// keeps the player's data. So:
//  - a caught signal only asks the run to end: the window's loop and the driver stop at the next
//    frame or command and the run ends as after "quit" (a second signal leaves at once);
//  - exit() called while the run is on, and the display lost, leave through leaveNow: the
//    closers run, one line on standard error says why, and the process ends without running
//    the remaining exit handlers and static destructors.
// The closers run once, on whichever way out comes first (also the end of a normal run).
#include <functional>
#include <string>

namespace eng {

class ExitPaths {
  public:
    ExitPaths() = delete;

    // Something that must be closed on every way out (the settings store). Main thread.
    static void addCloser(std::function<void()> closer);

    // Catches SIGTERM, SIGINT and SIGHUP from now on (without restarting an interrupted read,
    // so a driver waiting on its standard input sees the end of it).
    static void catchSignals();
    // The signal caught, 0 when none.
    static int caughtSignal();

    // From now until runEnded(), exit() called by anyone leaves through leaveNow.
    static void runStarted();
    // The run returned: the closers run (once).
    static void runEnded();

    // Runs the closers (once), says "kipra-bendera: <why>; the settings are closed" on standard
    // error, flushes standard output and ends the process with `status`.
    [[noreturn]] static void leaveNow(const std::string& why, int status);

    // Runs the closers now if they have not run.
    static void closeAll();

    // Tests: forgets the closers and the caught signal, leaves the signal handlers in place.
    static void reset();
};

}  // namespace eng

#pragma once
// The engine's clock. The backend advances it once per frame by the frame's delta: the headless
// backend by exactly 1/60 s, the desktop backend by real elapsed time. Worker threads that must
// wait "on the engine's clock" (the catalogue retry thread) sleep here, so headless tests run
// their pauses in virtual time.
namespace eng {

class Clock {
public:
    static double now();
    // Main thread (the backend's loop): moves time forward and wakes sleepers whose time came.
    static void advance(double dt);

    // Worker threads: blocks until now() >= start + seconds, or until shutdown() is called.
    // Returns false when woken by shutdown.
    static bool sleepFor(double seconds);

    // Threads blocked in sleepFor right now (tests wait for a worker to be asleep).
    static int sleepers();

    // Wakes every sleeper for good (process end, tests); later sleepFor calls return at once.
    static void shutdown();

    // Back to time 0 and running (tests).
    static void reset();
};

}  // namespace eng

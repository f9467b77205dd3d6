/*
 * Keeps a virtual time that moves forward only through advance(), so threads can sleep against it
 * instead of real time. Sleepers share one condition variable: each change of the time or the stop
 * flag wakes them all, and each tests its own deadline again.
 */
#include "engine/base/Clock.h"

#include <condition_variable>
#include <mutex>

namespace eng {
namespace {

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    double now = 0.0;
    bool stopped = false;
    int sleepers = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

double Clock::now() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.now;
}

void Clock::advance(double dt) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (dt > 0) s.now += dt;
    }
    s.changed.notify_all();
}

bool Clock::sleepFor(double seconds) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    const double until = s.now + seconds;
    ++s.sleepers;
    // The condition is tested before the first wait, so zero or negative seconds return at once.
    // With now at 2.0, sleepFor(0.5) returns when now reaches 2.5.
    s.changed.wait(lock, [&] { return s.stopped || s.now >= until; });
    --s.sleepers;
    return !s.stopped;
}

int Clock::sleepers() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sleepers;
}

void Clock::shutdown() {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopped = true;
    }
    s.changed.notify_all();
}

void Clock::reset() {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.now = 0.0;
        s.stopped = false;
    }
    s.changed.notify_all();
}

}  // namespace eng

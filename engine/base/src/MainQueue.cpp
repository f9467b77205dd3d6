/*
 * Holds posted tasks under one mutex and runs them in batches on the thread that calls drain().
 */
#include "engine/base/MainQueue.h"

#include <deque>
#include <mutex>

namespace eng {
namespace {

struct State {
    std::mutex mutex;
    std::deque<MainQueue::Task> tasks;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void MainQueue::post(Task task) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tasks.push_back(std::move(task));
}

int MainQueue::drain() {
    std::deque<Task> batch;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Taking the whole queue in one swap lets the tasks run without the lock, so a task may
        // call post() without deadlock.
        batch.swap(s.tasks);
    }
    int ran = 0;
    for (Task& t : batch) {
        if (t) t();
        // An empty task is not called but still counts.
        ++ran;
    }
    return ran;
}

int MainQueue::pending() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.tasks.size());
}

void MainQueue::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tasks.clear();
}

}  // namespace eng

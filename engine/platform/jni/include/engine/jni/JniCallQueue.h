#pragma once
// One thread that runs host calls answering nothing, in the order they were queued. The window
// game queues them so that a frame never waits for the host's work (class loading, its own log
// lines, starting its threads); a call that answers a value first waits for the queue to empty,
// so it sees every call made before it. Jobs run on a thread attached to the VM as a daemon.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

class JniCallQueue {
  public:
    using Job = std::function<void()>;

    JniCallQueue() = default;
    ~JniCallQueue() { stop(); }
    JniCallQueue(const JniCallQueue&) = delete;
    JniCallQueue& operator=(const JniCallQueue&) = delete;

    // Starts the thread when it is not running.
    void start();
    // Runs every queued job, then ends the thread. Later jobs run on the caller's thread.
    void stop();
    bool running() const;
    // Queues a job; false when the queue is not running (the caller then runs it itself).
    bool push(Job job);
    // Returns once every job queued so far has run. On the queue's own thread (a job that calls
    // the host again) it returns at once: waiting there would wait for itself.
    void drain();
    bool onQueueThread() const;

  private:
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace eng

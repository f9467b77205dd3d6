#pragma once
// One thread that runs host calls answering nothing, in the order they were queued. The window
// game queues them so that a frame never waits for the host's work (class loading, its own log
// lines, starting its threads); a call that answers a value first waits for the queued calls of
// its own class (the host keeps each service's state in its class), so it sees every call made
// to it before; the other classes' calls go on meanwhile.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace eng {

class JniCallQueue {
  public:
    using Job = std::function<void()>;

    JniCallQueue() = default;
    ~JniCallQueue();  // stops, and no start after it
    JniCallQueue(const JniCallQueue&) = delete;
    JniCallQueue& operator=(const JniCallQueue&) = delete;

    // Starts the thread when it is not running (not while a stop waits for it, nor once closed).
    void start();
    // Runs every queued job, then ends the thread. Later jobs run on the caller's thread.
    void stop();
    bool running() const;
    // Queues a job under a key (its class); false when the queue is not running (the caller
    // then runs it itself).
    bool push(const std::string& key, Job job);
    // Returns once every job queued so far under `key` has run (every job, for an empty key). On
    // the queue's own thread (a job that calls the host again) it returns at once: waiting there
    // would wait for itself.
    void drain(const std::string& key = {});
    bool onQueueThread() const;

  private:
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<std::string, Job>> jobs_;
    std::unordered_map<std::string, int> waiting_;  // jobs queued or running, by key
    bool busy_ = false;
    bool stopping_ = false;  // from stop() until its thread has ended
    bool closed_ = false;
    std::thread thread_;
};

}  // namespace eng

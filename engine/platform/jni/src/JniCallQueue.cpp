#include "engine/jni/JniCallQueue.h"

namespace eng {
namespace {
// The queue whose thread this is (a job's own thread), for drain().
thread_local const JniCallQueue* t_queue = nullptr;
}  // namespace

void JniCallQueue::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    // While a stop waits for the thread (a job starting the queue again as the process exits),
    // a new thread would never be told to stop, and the old one would wait on for work.
    if (thread_.joinable() || stopping_ || closed_) return;
    thread_ = std::thread([this] { loop(); });
}

void JniCallQueue::stop() {
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        t = std::move(thread_);
    }
    wake_.notify_all();
    if (onQueueThread()) {
        t.detach();
        return;
    }
    t.join();
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
}

JniCallQueue::~JniCallQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    stop();
}

bool JniCallQueue::running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return thread_.joinable() && !stopping_;
}

bool JniCallQueue::push(const std::string& key, Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable() || stopping_) return false;
        jobs_.emplace_back(key, std::move(job));
        ++waiting_[key];
    }
    wake_.notify_one();
    return true;
}

bool JniCallQueue::onQueueThread() const {
    return t_queue == this;
}

void JniCallQueue::drain(const std::string& key) {
    if (onQueueThread()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (key.empty()) {
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
        return;
    }
    idle_.wait(lock, [&] { return waiting_.find(key) == waiting_.end(); });
}

void JniCallQueue::loop() {
    t_queue = this;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) break;  // stopping, and everything queued has run
        auto [key, job] = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (--waiting_[key] == 0) waiting_.erase(key);
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

}  // namespace eng

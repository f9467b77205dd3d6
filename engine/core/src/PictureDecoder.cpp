/*
 * Decodes PNG files on worker threads. submit() queues a job and returns the owning pointer, and
 * take() hands over the pixels, waiting if needed. A job goes from Queued to Running to Done under
 * its own mutex, so either a worker or the taker decodes it, never both. The thread list is not
 * guarded by the pool mutex, so start(), stop() and submit() belong on one thread.
 */
#include "engine/core/PictureDecoder.h"

#include <deque>
#include <thread>

#include "engine/core/PngFile.h"

namespace eng {
namespace {

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    // Weak, so letting go of a job cancels it while it is queued.
    std::deque<std::weak_ptr<PictureDecoder::Job>> queue;
    std::vector<std::thread> threads;
    bool stopping = false;
};

// stop() has to run before static destruction, since destroying a joinable std::thread terminates
// the program.
Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

// The caller must have set Running first. Decoding runs without the lock.
void PictureDecoder::Job::run() {
    // Only the thread that set Running touches the file and the pixels until Done.
    const bool ok = file_->decode(rgba_);
    std::lock_guard<std::mutex> lock(mutex_);
    ok_ = ok;
    if (!ok) error_ = file_->error();
    file_.reset();
    state_ = State::Done;
    done_.notify_all();
}

bool PictureDecoder::Job::take(std::vector<uint8_t>& rgba, std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Not yet picked up by a worker, so the caller decodes it here instead of waiting for the
    // queue.
    if (state_ == State::Queued) {
        state_ = State::Running;
        lock.unlock();
        run();
        lock.lock();
    }
    done_.wait(lock, [this] { return state_ == State::Done; });
    // Moved out, so only the first call receives the pixels.
    rgba = std::move(rgba_);
    error = error_;
    return ok_;
}

void PictureDecoder::start(int threads) {
    stop();
    Pool& p = pool();
    p.stopping = false;
    for (int i = 0; i < threads; ++i)
        p.threads.emplace_back([&p] {
            for (;;) {
                std::shared_ptr<Job> job;
                {
                    std::unique_lock<std::mutex> lock(p.mutex);
                    p.wake.wait(lock, [&p] { return p.stopping || !p.queue.empty(); });
                    if (p.stopping) return;
                    job = p.queue.front().lock();
                    p.queue.pop_front();
                }
                // A picture let go before its turn has no job any more.
                if (!job) continue;
                {
                    std::lock_guard<std::mutex> lock(job->mutex_);
                    if (job->state_ != Job::State::Queued) continue;  // taken over by its user
                    job->state_ = Job::State::Running;
                }
                job->run();
            }
        });
}

void PictureDecoder::stop() {
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        // Set under the mutex, so a worker between its test and its wait cannot miss the wake-up.
        // Decodes in progress finish before the join; dropped jobs stay Queued, and take() can
        // still decode them.
        p.stopping = true;
        p.queue.clear();
    }
    p.wake.notify_all();
    for (std::thread& t : p.threads) t.join();
    p.threads.clear();
}

bool PictureDecoder::isRunning() {
    return !pool().threads.empty();
}

std::shared_ptr<PictureDecoder::Job> PictureDecoder::submit(std::unique_ptr<PngFile> file,
                                                            std::vector<uint8_t> room) {
    Pool& p = pool();
    if (p.threads.empty() || !file) return nullptr;
    auto job = std::make_shared<Job>();
    job->file_ = std::move(file);
    job->rgba_ = std::move(room);
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.queue.push_back(job);
    }
    p.wake.notify_one();
    return job;
}

}  // namespace eng

#pragma once
// Decoding pictures ahead on worker threads. Off by default: pictures then decode when first
// drawn, on the main thread, and the headless backend (which draws no pixels) decodes nothing.
// A backend that draws starts it, so that the pictures a scene's set-up reads are decoded in
// parallel while the set-up goes on; whoever needs the pixels first waits for the job, or takes
// it over when no worker has begun it. Workers touch nothing but the job they decode.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class PngFile;

class PictureDecoder {
  public:
    class Job {
      public:
        // Main thread: the decoded pixels (moved out), false with `error` when they did not
        // decode. Waits for a worker that has begun; decodes here when none has.
        bool take(std::vector<uint8_t>& rgba, std::string& error);

      private:
        friend class PictureDecoder;
        enum class State { Queued, Running, Done };
        void run();
        std::mutex mutex_;
        std::condition_variable done_;
        State state_ = State::Queued;
        std::unique_ptr<PngFile> file_;
        std::vector<uint8_t> rgba_;
        std::string error_;
        bool ok_ = false;
    };

    // Starts `threads` workers (none: decoding ahead stays off).
    static void start(int threads);
    // Stops the workers once they finish the job at hand; jobs still queued are decoded by
    // whoever takes them.
    static void stop();
    static bool isRunning();
    // Decodes `file` into `room` (already holding the capacity the pixels need); nullptr when
    // not running (the caller then decodes on demand).
    static std::shared_ptr<Job> submit(std::unique_ptr<PngFile> file, std::vector<uint8_t> room);
};

}  // namespace eng

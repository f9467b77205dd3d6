// Child of the retry-thread exit test: the retry thread wakes every virtual millisecond and posts
// to the main queue while main advances the clock, and main returns in the middle of it. The
// process must end cleanly (exit code 0, no sanitizer report).
#include <chrono>

#include "advertising/NuvikCrossAds.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

int main() {
    eng::Log::setEchoToStderr(false);
    long handed = 0;
    NuvikCrossAds::downloadFailScheduler([&handed] { ++handed; }, 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        eng::Clock::advance(0.001);
        eng::MainQueue::drain();
    }
    return handed > 1 ? 0 : 3;
}

#pragma once
// Helpers shared by the platform suites: a fresh temporary folder per test, and waiting for
// results that worker threads hand to the main thread.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/MainQueue.h"

class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "kb-platform-XXXXXX").string();
        char* made = ::mkdtemp(templ.data());
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // With a trailing "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// Drains the main-thread queue (as the director does each frame) until `done` holds or a
// generous real-time limit passes. Returns whether `done` held. The limit only keeps a broken
// build from hanging the suite; no test asserts how long anything took.
inline bool pumpUntil(const std::function<bool()>& done, double limitSeconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    for (;;) {
        eng::MainQueue::drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Files in `dir` (names only), for checking that nothing half-written was left behind.
inline std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    return out;
}

#pragma once
// What every fuzz target shares: a private scratch folder made once per process, the log kept
// off stderr (libFuzzer's output is the report), and a hard stop that libFuzzer records as a
// crash with the input that caused it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"

namespace fuzz {

inline const std::string& scratch() {
    // Kept in a plain buffer: the clean-up at exit runs after static strings are destroyed.
    static char path[64];
    static const std::string dir = [] {
        std::snprintf(path, sizeof path, "%s/kb-fuzz-XXXXXX",
                      std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp");
        if (!mkdtemp(path)) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        eng::Log::setEchoToStderr(false);
        return std::string(path) + "/";
    }();
    return dir;
}

inline void writeFile(const std::string& path, const void* data, size_t size) {
    // Most targets rewrite the same file for every input: its folder is made only when the
    // first open fails. Plain calls: no stream buffers allocated per input.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

// The log keeps every line for the tests; a long run must not grow it.
inline void forgetLog() {
    eng::Log::clear();
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz

#pragma once
// What every fuzz target shares: a private scratch folder made once per process, the log kept
// off stderr (libFuzzer's output is the report), and a hard stop that libFuzzer records as a
// crash with the input that caused it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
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

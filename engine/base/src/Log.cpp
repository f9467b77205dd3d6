/*
 * Sends each log line through emitLine(), which keeps it in memory, writes it to the file if one
 * is set, may echo it to stderr and then emits it as a "log" event. Routine lines differ only in
 * the echo, which for them also needs the verbose flag. The mutex covers the kept lines and the
 * file, while the two flags are atomics read without it.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/base/EventStream.h"

namespace eng {
namespace {

constexpr size_t kKeptLines = 10000;

struct State {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::FILE* file = nullptr;
    std::string filePath;
};

State& state() {
    static State s;
    return s;
}

std::atomic<bool> g_echo{true};
std::atomic<bool> g_verbose{false};

std::string formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, on a copy because reading a va_list uses it up. For "%d" with
    // 42 it returns 2: the text is sized to 2 and the second pass may write 3 bytes, the last
    // being the terminator that std::string already has room for. An error (below 0) leaves the
    // text empty.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

void emitLine(const std::string& raw, bool routine) {
    std::string text = raw;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.lines.push_back(text);
        if (s.lines.size() > kKeptLines) s.lines.pop_front();
        if (s.file) {
            std::fprintf(s.file, "%s\n", text.c_str());
            std::fflush(s.file);
        }
    }
    const bool shown = !routine || g_verbose.load(std::memory_order_relaxed);
    if (shown && g_echo.load(std::memory_order_relaxed)) std::fprintf(stderr, "%s\n", text.c_str());
    // Comes after the mutex is released, so a sink may call Log::lines(). A sink must not log,
    // though, since emit() holds its own mutex while sinks run.
    EventStream::emit("log", Json{{"text", text}});
}

}  // namespace

void Log::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    emitLine(text, false);
}

void Log::line(const std::string& text) {
    emitLine(text, false);
}

void Log::info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    emitLine(text, true);
}

void Log::infoLine(const std::string& text) {
    emitLine(text, true);
}

std::vector<std::string> Log::lines() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

bool Log::contains(const std::string& fragment) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const std::string& l : s.lines) {
        if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clear() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

void Log::setEchoToStderr(bool on) {
    g_echo.store(on, std::memory_order_relaxed);
}

void Log::setVerbose(bool on) {
    g_verbose.store(on, std::memory_order_relaxed);
}
bool Log::verbose() {
    return g_verbose.load(std::memory_order_relaxed);
}

std::string Log::filePath() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.filePath;
}

bool Log::setFile(const std::string& path) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
    // An empty path just closes the current file and counts as success.
    if (path.empty()) return true;
    // Emptied, then opened for appending: other writers of the same file (the Java host) append
    // too, and no one overwrites another's lines.
    if (std::FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
    s.file = std::fopen(path.c_str(), "a");
    if (s.file) s.filePath = path;
    return s.file != nullptr;
}

}  // namespace eng

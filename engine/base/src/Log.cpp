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
};

State& state() {
    static State s;
    return s;
}

std::atomic<bool> g_echo{true};

}  // namespace

void Log::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    line(text);
}

void Log::line(const std::string& raw) {
    std::string text = raw;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.lines.push_back(text);
        if (s.lines.size() > kKeptLines) s.lines.pop_front();
    }
    if (g_echo.load(std::memory_order_relaxed)) std::fprintf(stderr, "%s\n", text.c_str());
    EventStream::emit("log", Json{{"text", text}});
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

void Log::setEchoToStderr(bool on) { g_echo.store(on, std::memory_order_relaxed); }

}  // namespace eng

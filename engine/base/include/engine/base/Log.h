#pragma once
// The engine's debug log: every line goes to stderr and into the event stream as
// {"ev":"log","text":...}. Tests read back what was logged.
// Never log a secret: callers mask access keys and passwords before they get here.
#include <string>
#include <vector>

namespace eng {

class Log {
public:
    // printf-style, one line (a trailing newline is dropped).
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void line(const std::string& text);

    // Lines logged since the last clear (kept for tests; capped so a long run stays flat).
    static std::vector<std::string> lines();
    static bool contains(const std::string& fragment);
    static void clear();

    // Silences stderr (the event stream still gets every line); tests and the driver use it.
    static void setEchoToStderr(bool on);
};

}  // namespace eng

#pragma once
// The engine's debug log: every line goes into the event stream as {"ev":"log","text":...}, into
// the log file when one is open, and to stderr. Two tiers: print/line are warnings and errors
// (always on stderr); info/infoLine are routine lines (what happened as planned), on stderr
// only when verbose. Tests read back what was logged.
// Never log a secret: callers mask access keys and passwords before they get here.
#include <string>
#include <vector>

namespace eng {

class Log {
  public:
    // printf-style, one line (a trailing newline is dropped).
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void line(const std::string& text);
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void infoLine(const std::string& text);

    // Lines logged since the last clear (kept for tests; capped so a long run stays flat).
    static std::vector<std::string> lines();
    static bool contains(const std::string& fragment);
    static void clear();

    // Silences stderr (the event stream still gets every line); tests and the driver use it.
    static void setEchoToStderr(bool on);
    // Routine lines on stderr too (--verbose).
    static void setVerbose(bool on);
    static bool verbose();
    // Every line from now on is also appended to `path` (replaced at each start, so it holds the
    // last run). Empty closes it. False when the file cannot be opened.
    static bool setFile(const std::string& path);
    static std::string filePath();  // empty when no file is open
};

}  // namespace eng

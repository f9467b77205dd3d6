#pragma once
// The scripted driver: one command a line (wait SECONDS, tap X Y, down X Y, up X Y, key back,
// dump, screenshot FILE, quit; blank lines and lines starting with # are skipped). Each command
// ends with an "ok" or "error" event naming it.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/headless/HeadlessBackend.h"

namespace eng {

class Driver {
  public:
    struct Command {
        enum class Op { Wait, Tap, Down, Up, Key, Dump, Screenshot, Quit };
        Op op = Op::Wait;
        double seconds = 0;
        float x = 0, y = 0;
        int key = 0;
        std::string file;
        std::string text;  // the line as written
    };
    // Parses one line; false with `error` set when malformed. Blank/comment lines give
    // `skip` = true.
    static bool parse(const std::string& line, Command& out, bool& skip, std::string& error);

    explicit Driver(HeadlessBackend& backend);
    // Runs one command; false when it failed (an "error" event was emitted).
    bool run(const Command& c);
    // Runs lines (already checked); stops at quit or when the program ended.
    // Returns the exit code: 0, or 1 when a command failed.
    int runAll(const std::vector<Command>& commands);
    // Reads and runs one line at a time (pipe mode). A malformed line ends with code 2.
    int runStream(std::istream& in);
    bool quitRequested() const { return quit_; }

  private:
    HeadlessBackend& backend_;
    bool quit_ = false;
    int touchId_ = 1;
};

}  // namespace eng

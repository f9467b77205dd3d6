#pragma once
// The scripted driver: one command a line (wait SECONDS, tap X Y, down X Y, up X Y, key back,
// background, foreground, dump, screenshot FILE, quit; blank lines and lines starting with # are
// skipped). Each command ends with an "ok" or "error" event naming it.
//
// background / foreground are the host leaving and coming back, as the application sees them
// (Application::notifyBackground / notifyForeground), the same notices the desktop backend sends
// when its window is minimised and restored. What stops meanwhile is the application's choice;
// the virtual clock goes on with `wait` either way, so threads sleeping on it still wake.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/headless/HeadlessBackend.h"

namespace eng {

class Driver {
  public:
    // The longest command line read, in bytes (without its line break).
    static constexpr size_t kMaxLineLength = 4096;

    struct Command {
        enum class Op { Wait, Tap, Down, Up, Key, Background, Foreground, Dump, Screenshot, Quit };
        Op op = Op::Wait;
        double seconds = 0;
        float x = 0, y = 0;
        int key = 0;
        std::string file;
        std::string text;  // the line as written
    };
    // Parses one line; false with `error` set when malformed or longer than kMaxLineLength.
    // Blank/comment lines give `skip` = true.
    static bool parse(const std::string& line, Command& out, bool& skip, std::string& error);
    // Reads the next line (without its break) but never more than kMaxLineLength + 1 bytes of
    // it: a longer line comes back cut there, and parse() refuses it. False at the end of input.
    static bool readLine(std::istream& in, std::string& line);
    // At most the first bytes of a line, for an error event about it, in printable characters.
    static std::string excerpt(const std::string& line);
    // `text` with every byte outside printable ASCII written as \xNN (and a backslash as \\):
    // what a script line says goes to a terminal and into the event stream, where control bytes
    // and broken UTF-8 of a bad line would do their own things.
    static std::string printable(const std::string& text);

    explicit Driver(HeadlessBackend& backend);
    // Runs one command; false when it failed (an "error" event was emitted).
    bool run(const Command& c);
    // Runs lines (already checked); stops at quit or when the program ended.
    // Returns the exit code: 0, or 1 when a command failed.
    int runAll(const std::vector<Command>& commands);
    // Reads and runs one line at a time (pipe mode). A malformed line ends with code 2.
    int runStream(std::istream& in);
    bool quitRequested() const { return quit_; }
    // Between a background and the next foreground.
    bool inBackground() const { return background_; }

  private:
    // Carries out a command; the failure message, or "" when it went well.
    std::string execute(const Command& c);

    HeadlessBackend& backend_;
    bool quit_ = false;
    int touchId_ = 1;
    bool background_ = false;
    // A touch put down with `down` and not yet lifted: going to the background cancels it.
    bool touchHeld_ = false;
    Vec2 heldAt_;
};

}  // namespace eng

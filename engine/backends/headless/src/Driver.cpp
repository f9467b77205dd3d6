/*
 * Turns script lines into commands and carries them out on the headless backend. parse() checks a
 * line and fills a Command, run() refuses input while in the background or hands over to
 * execute(), then reports "ok" or "error" on the event stream. runAll() takes commands parsed
 * beforehand, while runStream() reads, parses and runs line by line. Both loops look at quit_
 * before each command, and background_ and touchHeld_ carry the state from one command to the
 * next.
 */
#include "engine/headless/Driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <sstream>

#include "engine/base/EventStream.h"
#include "engine/base/ExitPaths.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/headless/Launcher.h"
#include "engine/headless/SceneDump.h"

namespace eng {
namespace {

// The longest single wait: a day of virtual time is already far beyond any test.
constexpr double kMaxWait = 86400;

// The carriage return is in the set, so scripts with Windows line ends parse the same. A string of
// nothing but these characters gives "".
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The whole word has to be a finite number: "1.5x", "nan" and "1e999" (which overflows to
// infinity) are refused, and `out` is then left as it was.
bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

bool Driver::readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a line break still counts; only an end of input with nothing
            // read before it returns false.
            return !line.empty();
        }
        if (c == '\n') return true;
        line.push_back(char(c));
        // One byte over the limit is enough to tell: the rest is never read.
        if (line.size() > kMaxLineLength) return true;
    }
}

std::string Driver::excerpt(const std::string& line) {
    constexpr size_t kShown = 64;
    // The cut is made before escaping, so 64 control bytes can come out as 256 characters plus the
    // dots.
    return printable(line.size() <= kShown ? line : line.substr(0, kShown)) + (line.size() <= kShown ? "" : "...");
}

std::string Driver::printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index
        // outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            // High half first: the escape byte 0x1b gives index 1 and index 11, written as \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Use `out` only when this returns true and `skip` is false: a skipped line also returns true and
// leaves a default Command, which would pass as a wait of 0 seconds.
bool Driver::parse(const std::string& raw, Command& out, bool& skip, std::string& error) {
    out = Command();
    skip = false;
    // Measured before trimming, so a short command padded beyond the limit is refused too. This is
    // also what catches the lines that readLine() cut off.
    if (raw.size() > kMaxLineLength) {
        error = "the line is longer than " + std::to_string(kMaxLineLength) + " bytes";
        return false;
    }
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') {
        skip = true;
        return true;
    }
    out.text = line;
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    // Other white space than the trimmed kinds (a vertical tab, a form feed) leaves no word.
    if (t.empty()) {
        skip = true;
        return true;
    }
    const std::string& op = t[0];
    auto argc = [&](size_t n) {
        // The command word itself is t[0], hence n + 1. Extra words are errors, so "wait 1 # note"
        // fails with four words instead of two, and a screenshot file name cannot contain a space.
        if (t.size() == n + 1) return true;
        error = "\"" + op + "\" takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
        return false;
    };
    if (op == "wait") {
        if (!argc(1)) return false;
        // Both ends are allowed; infinity and NaN have already been turned down by number().
        if (!number(t[1], out.seconds) || out.seconds < 0 || out.seconds > kMaxWait) {
            error = "wait needs a number of seconds from 0 to 86400, not \"" + t[1] + "\"";
            return false;
        }
        out.op = Command::Op::Wait;
        return true;
    }
    if (op == "tap" || op == "down" || op == "up") {
        if (!argc(2)) return false;
        double x = 0, y = 0;
        if (!number(t[1], x) || !number(t[2], y)) {
            error = op + " needs two numbers X Y (design coordinates)";
            return false;
        }
        out.x = float(x);
        out.y = float(y);
        out.op = op == "tap" ? Command::Op::Tap : op == "down" ? Command::Op::Down : Command::Op::Up;
        return true;
    }
    if (op == "key") {
        if (!argc(1)) return false;
        static const std::pair<const char*, int> kKeys[] = {
            {"back", kKeyBack},   {"left", kKeyLeft}, {"right", kKeyRight},        {"up", kKeyUp},
            {"down", kKeyDown},   {"tab", kKeyTab},   {"shift-tab", kKeyShiftTab}, {"enter", kKeyEnter},
            {"space", kKeySpace},
        };
        for (const auto& [name, code] : kKeys)
            if (t[1] == name) {
                out.key = code;
                out.op = Command::Op::Key;
                return true;
            }
        error =
            "key knows back, left, right, up, down, tab, shift-tab, enter and space, not \"" + t[1] + "\"";
        return false;
    }
    if (op == "dump" || op == "quit") {
        if (!argc(0)) return false;
        out.op = op == "dump" ? Command::Op::Dump : Command::Op::Quit;
        return true;
    }
    if (op == "background" || op == "foreground") {
        if (!argc(0)) return false;
        out.op = op == "background" ? Command::Op::Background : Command::Op::Foreground;
        return true;
    }
    if (op == "screenshot") {
        if (!argc(1)) return false;
        out.file = t[1];
        out.op = Command::Op::Screenshot;
        return true;
    }
    error = "unknown command \"" + op + "\"";
    return false;
}

Driver::Driver(HeadlessBackend& backend) : backend_(backend) {}

// Only touches and keys are refused in the background. Waits, dumps, screenshots and quit still
// work there, and foreground has to, or the script could not get back.
bool Driver::run(const Command& c) {
    const bool input = c.op == Command::Op::Tap || c.op == Command::Op::Down || c.op == Command::Op::Up ||
                       c.op == Command::Op::Key;
    // An app in the background gets no touches or keys: queued now, they would all arrive at once
    // when it comes back.
    const std::string failure =
        input && background_ ? "the app is in the background (send foreground first)" : execute(c);
    if (!failure.empty()) {
        EventStream::emit("error", Json{{"cmd", printable(c.text)}, {"message", printable(failure)}});
        return false;
    }
    EventStream::emit("ok", Json{{"cmd", c.text}});
    return true;
}

std::string Driver::execute(const Command& c) {
    std::string failure;
    switch (c.op) {
        case Command::Op::Wait:
            backend_.advance(c.seconds);
            break;
        case Command::Op::Tap: {
            const int id = touchId_++;
            // Both phases are queued before the one frame runs, so a tap takes a single frame of
            // virtual time; `down` and `up` run a frame each.
            EventDispatcher::queueTouch(Touch::Phase::Began, id, {c.x, c.y});
            EventDispatcher::queueTouch(Touch::Phase::Ended, id, {c.x, c.y});
            backend_.frames(1);
            break;
        }
        case Command::Op::Down:
            EventDispatcher::queueTouch(Touch::Phase::Began, ++touchId_, {c.x, c.y});
            touchHeld_ = true;
            // Kept because `background` has no coordinates of its own: the cancelled touch is
            // reported where it went down.
            heldAt_ = {c.x, c.y};
            backend_.frames(1);
            break;
        case Command::Op::Up:
            EventDispatcher::queueTouch(Touch::Phase::Ended, touchId_, {c.x, c.y});
            touchHeld_ = false;
            backend_.frames(1);
            break;
        case Command::Op::Key:
            EventDispatcher::queueKey(c.key, true);
            EventDispatcher::queueKey(c.key, false);
            backend_.frames(1);
            break;
        case Command::Op::Background:
            // Like the desktop backend: a second notice without a return in between is none, and
            // a finger that was down is cancelled (delivered with the first frame that runs).
            if (background_) break;
            // The flag is set before the notice goes out, so inBackground() is already true for
            // code that the notice runs. No frame runs here, so the cancelled touch stays queued
            // until a later command such as `wait` runs one.
            background_ = true;
            if (touchHeld_) EventDispatcher::queueTouch(Touch::Phase::Cancelled, touchId_, heldAt_);
            touchHeld_ = false;
            Application::notifyBackground();
            break;
        case Command::Op::Foreground:
            // A foreground with no background before it sends no notice and still counts as "ok".
            if (!background_) break;
            background_ = false;
            Application::notifyForeground();
            break;
        case Command::Op::Dump:
            EventStream::emit("dump", SceneDump::runningScene());
            break;
        case Command::Op::Screenshot: {
            const auto& render = Launcher::screenshotRenderer();
            // The renderer is a std::function that may be unset; calling it empty would throw, so
            // this becomes an ordinary failure message.
            if (!render) {
                failure =
                    "screenshot needs the software renderer of the desktop backend, which this build lacks";
                break;
            }
            // The draw list is built from the scene as it stands; no frame is run, so a screenshot
            // takes no virtual time.
            DrawList list;
            Director::buildDrawList(list);
            std::string err;
            if (!render(list, backend_.windowSize(), c.file, err))
                failure = "screenshot " + c.file + " failed: " + (err.empty() ? "unknown error" : err);
            break;
        }
        case Command::Op::Quit:
            // Only sets the flag: the command still reports "ok", and the loops stop before the
            // next one.
            quit_ = true;
            break;
    }
    return failure;
}

// A failed command does not stop the run. If the second of three fails, the third still runs and
// the result is 1. After a quit, the program's end or a caught signal, the remaining commands are
// dropped and the code so far is returned.
int Driver::runAll(const std::vector<Command>& commands) {
    int code = 0;
    for (const Command& c : commands) {
        if (quit_ || Director::hasEnded() || ExitPaths::caughtSignal()) break;
        if (!run(c)) code = 1;
    }
    return code;
}

int Driver::runStream(std::istream& in) {
    int code = 0;
    std::string line;
    int number = 0;
    // readLine() comes last in the condition, so after a quit the loop ends without waiting for
    // another line from the pipe.
    while (!quit_ && !Director::hasEnded() && !ExitPaths::caughtSignal() && readLine(in, line)) {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // the script.
        ++number;
        Command c;
        bool skip = false;
        std::string error;
        // A malformed line ends the run at once, although the commands before it have already
        // taken effect; a well-formed command that fails only sets the code to 1 and the loop goes
        // on.
        if (!parse(line, c, skip, error)) {
            const std::string message = "line " + std::to_string(number) + ": " + printable(error);
            EventStream::emit("error",
                              Json{{"cmd", excerpt(trim(line))}, {"line", number}, {"message", message}});
            std::fprintf(stderr, "kipra-bendera: script %s\n", message.c_str());
            return 2;
        }
        if (skip) continue;
        if (!run(c)) code = 1;
    }
    return code;
}

}  // namespace eng

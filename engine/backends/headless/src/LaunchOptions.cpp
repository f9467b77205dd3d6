/*
 * Turns the program's arguments into a LaunchOptions, or into one sentence saying which argument
 * was wrong. A single pass goes left to right and stops at the first bad argument; an option that
 * takes a value also consumes the argument after it. Numbers and window sizes go through two small
 * strict parsers, so a value with trailing text is refused rather than cut short. Parsing only
 * records choices: Launcher::main prints the error or the usage text and acts on the options
 * afterwards.
 */
#include "engine/headless/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>

namespace eng {
namespace {

// Accepts a decimal number up to and including `max`; `out` is written only on success. The sign
// test comes first because strtoull takes "-1" and wraps it to a huge value instead of failing.
bool parseUint(const std::string& s, unsigned long long max, unsigned long long& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    // strtoull reports overflow through errno but never clears it, so a value left by an earlier
    // call would look like a failure here.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // `end` stops at the first character that is not part of the number: "12px" leaves it at 'p'
    // and is refused.
    if (errno != 0 || !end || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2" for
// the height, which parseUint refuses. Each side must be 1 to 16384, and `out` keeps its old size
// on failure.
bool parseWindow(const std::string& s, Size& out) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    unsigned long long w = 0, h = 0;
    if (!parseUint(s.substr(0, x), 16384, w) || !parseUint(s.substr(x + 1), 16384, h) || w == 0 || h == 0)
        return false;
    out = Size(float(w), float(h));
    return true;
}

}  // namespace

// The text ends without a newline; Launcher::main adds it when printing.
const char* LaunchOptions::usage() {
    return "usage: kipra-bendera [OPTION]...\n"
           "A children's game about the flags of the world.\n"
           "\n"
           "  --window WxH          open the window at W by H pixels (for example 1280x720)\n"
           "  --fullscreen          start in full-screen mode\n"
           "  --lang CODE           the run's language (id, en, ...), for this run only; without\n"
           "                        it the user's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)\n"
           "  --data-dir DIR        keep settings, scores and the log in DIR\n"
           "  --assets DIR          read pictures, sounds and fonts from DIR\n"
           "  --seed N              seed the game's random draws with N (0 to 4294967295)\n"
           "  --set KEY=VALUE       override a build setting, e.g. a service address (repeatable)\n"
           "  --java-host           run the Java host installed with the game (needs a Java VM)\n"
           "  --jvm-host CLASSPATH  run the Java host found on CLASSPATH in an embedded Java VM\n"
           "  --verbose             show the routine lines of the log on the terminal too\n"
           "  --headless            run without a window on a virtual clock, printing one JSON\n"
           "                        event per line; commands from --script and -e\n"
           "  --script FILE|-       read driver commands from FILE, or from standard input\n"
           "  -e CMD                run the driver command CMD (repeatable)\n"
           "  --mixer               with --headless, play sound through the desktop's mixer in\n"
           "                        real time (to record it with SDL's disk audio driver)\n"
           "  --version             print the version and exit\n"
           "  -h, --help            print this help and exit";
}

// On false, `error` holds the sentence to show and `out` keeps what was read before the bad
// argument, so callers should not use it then.
bool LaunchOptions::parse(const std::vector<std::string>& args, LaunchOptions& out, std::string& error) {
    out = LaunchOptions();
    out.keepWindow = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like: "--script --headless" names a script
        // called "--headless". Advancing the captured `i` keeps the loop from reading the value as
        // an option; `a` still refers to the option, so later messages name it correctly.
        auto value = [&](std::string& dst) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            dst = args[++i];
            return true;
        };
        // An empty name would silently mean the default folder.
        auto folder = [&](std::string& dst) {
            if (!value(dst)) return false;
            if (!dst.empty()) return true;
            error = "option " + a + " names no folder (an empty name); leave the option out for the default";
            return false;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--mixer") {
            out.mixer = true;
        } else if (a == "--script") {
            if (!value(out.scriptFile)) return false;
        } else if (a == "-e") {
            if (!value(v)) return false;
            out.commands.push_back(v);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            unsigned long long n = 0;
            // The bound is the largest uint32_t, so the cast below loses nothing.
            if (!parseUint(v, 0xFFFFFFFFull, n)) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + v + "\"";
                return false;
            }
            out.seed = static_cast<uint32_t>(n);
        } else if (a == "--window") {
            if (!value(v)) return false;
            if (!parseWindow(v, out.window)) {
                error = "--window needs WIDTHxHEIGHT in pixels (for example 1280x720), not \"" + v + "\"";
                return false;
            }
            out.windowGiven = true;
        } else if (a == "--data-dir") {
            if (!folder(out.dataDir)) return false;
        } else if (a == "--assets") {
            if (!folder(out.assetsDir)) return false;
        } else if (a == "--set") {
            if (!value(v)) return false;
            // Only the first '=' splits, so "a=b=c" sets "a" to "b=c". "a=" gives an empty value;
            // "=b" has no key and is refused.
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set needs key=value, not \"" + v + "\"";
                return false;
            }
            out.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--jvm-host") {
            if (!value(out.jvmHostClasspath)) return false;
        } else if (a == "--java-host") {
            out.javaHost = true;
        } else if (a == "--lang") {
            if (!value(v)) return false;
            // A language code (two or three small letters); which ones the program speaks is
            // the program's business.
            const bool code = (v.size() == 2 || v.size() == 3) &&
                              v.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
            if (!code) {
                error = "--lang takes a language code such as id or en, not \"" + v + "\"";
                return false;
            }
            out.lang = v;
        } else {
            // Values must be separate arguments: "--seed=5" matches no name above and ends here.
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace eng

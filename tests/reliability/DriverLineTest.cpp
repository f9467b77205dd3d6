// The driver reads lines of a bounded length: an over-long line, from a script file, standard
// input or -e, ends the run with a clear error event and exit status 2, before it is read whole
// (a script that is an endless stream of bytes ends as soon as its first line is too long).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BinaryRun.h"
#include "BuildPaths.h"
#include "engine/headless/Driver.h"

#ifdef KB_WITH_GAME_BINARY
namespace {

namespace fs = std::filesystem;

TEST(DriverLine, AnOverLongLineIsAnErrorWithExitStatusTwo) {
    // A valid command drowned in blanks: read whole it would run.
    const std::string longLine = "wait 1" + std::string(eng::Driver::kMaxLineLength, ' ');
    const std::string script =
        (fs::temp_directory_path() / ("kb_long_line_" + std::to_string(::getpid()))).string();
    std::ofstream(script) << "wait 0.5\n" << longLine << "\nquit\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int line;
    };
    const Case cases[] = {
        {"standard input", {"--headless", "--script", "-"}, "wait 0.5\n" + longLine + "\nquit\n", 2},
        {"script file", {"--headless", "--script", script}, "", 2},
        {"-e", {"--headless", "-e", longLine, "-e", "quit"}, "", 1},
        {"an endless script without a line break", {"--headless", "--script", "/dev/zero"}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BinaryRun r = BinaryRun::of(buildpaths::gameBinary, c.args, c.input);
        EXPECT_EQ(r.code, 2) << r.err;
        int errors = 0, waits = 0;
        for (const eng::Json& e : r.events()) {
            if (e["ev"] == "ok" && e.value("cmd", "").rfind("wait 1", 0) == 0) ++waits;
            if (e["ev"] != "error") continue;
            ++errors;
            EXPECT_EQ(e.value("line", 0), c.line);
            EXPECT_NE(e.value("message", "").find("longer than"), std::string::npos) << e.dump();
            EXPECT_LE(e.dump().size(), 1024u) << "the event does not carry the line";
        }
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(waits, 0) << "the over-long command did not run";
        EXPECT_NE(r.err.find("longer than"), std::string::npos) << r.err;
    }
    fs::remove(script);
}

// A bad line's bytes come back as printable characters: on the terminal and in the event stream
// control bytes (a terminal's escape sequences among them) and broken UTF-8 show as \xNN.
TEST(DriverLine, ABadLineIsShownInPrintableCharacters) {
    const std::string bad = "\x1b[31mtap\x07 \xff\xfe\x01";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"standard input", {"--headless", "--script", "-"}, "wait 0.1\n" + bad + "\nquit\n"},
        {"-e", {"--headless", "-e", bad, "-e", "quit"}, ""},
    };
    auto printable = [](const std::string& text) {
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if ((c < 0x20 && c != '\n') || c >= 0x7f) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BinaryRun r = BinaryRun::of(buildpaths::gameBinary, c.args, c.input);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(printable(r.err)) << r.err;
        EXPECT_NE(r.err.find("\\x1b[31mtap\\x07"), std::string::npos) << r.err;
        for (const std::string& line : r.lines) EXPECT_TRUE(printable(line)) << line;
        int errors = 0;
        for (const eng::Json& e : r.events()) errors += e["ev"] == "error";
        EXPECT_EQ(errors, 1);
    }
}

// A screenshot that cannot be written (a full disk) fails with the file and the reason.
TEST(DriverLine, AScreenshotThatCannotBeWrittenFails) {
    const BinaryRun r =
        BinaryRun::of(buildpaths::gameBinary, {"--headless", "-e", "wait 0.5", "-e", "screenshot /dev/full"});
    EXPECT_EQ(r.code, 1) << r.err;
    int errors = 0;
    for (const eng::Json& e : r.events()) {
        if (e["ev"] == "ok") {
            EXPECT_NE(e.value("cmd", ""), "screenshot /dev/full");
        }
        if (e["ev"] != "error") continue;
        ++errors;
        const std::string message = e.value("message", "");
        EXPECT_NE(message.find("/dev/full"), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    }
    EXPECT_EQ(errors, 1);
}

}  // namespace
#endif

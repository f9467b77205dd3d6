// The driver reads lines of a bounded length: an over-long line, from a script file, standard
// input or -e, ends the run with a clear error event and exit status 2, before it is read whole
// (a script that is an endless stream of bytes ends as soon as its first line is too long).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BinaryRun.h"
#include "engine/headless/Driver.h"

#ifdef KB_BINARY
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
        const BinaryRun r = BinaryRun::of(KB_BINARY, c.args, c.input);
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

}  // namespace
#endif

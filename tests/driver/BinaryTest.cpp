// The game binary as a user runs it: command line in, JSON lines out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/EventStream.h"

#ifdef KB_BINARY
namespace {

struct Result {
    int code = -1;
    std::vector<std::string> lines;
    std::string err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the binary with arguments (and optional standard input); stdout split into lines.
Result run(const std::vector<std::string>& args, const std::string& input = "") {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string errFile = (dir / ("kb_err_" + std::to_string(::getpid()))).string();
    const std::string inFile = (dir / ("kb_in_" + std::to_string(::getpid()))).string();
    std::ofstream(inFile) << input;
    std::string cmd = quote(KB_BINARY);
    for (const auto& a : args) cmd.append(" ").append(quote(a));
    cmd.append(" <").append(quote(inFile)).append(" 2>").append(quote(errFile));
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    std::ifstream e(errFile);
    std::stringstream es;
    es << e.rdbuf();
    r.err = es.str();
    std::filesystem::remove(errFile);
    std::filesystem::remove(inFile);
    return r;
}

std::vector<eng::Json> parsed(const Result& r) {
    std::vector<eng::Json> out;
    for (const auto& l : r.lines) {
        eng::Json j = eng::Json::parse(l, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << l;
        if (!j.is_discarded()) out.push_back(j);
    }
    return out;
}

}  // namespace

TEST(Binary, HeadlessScriptPrintsValidJsonLines) {
    const Result r = run({"--headless", "-e", "wait 1", "-e", "dump", "-e", "quit"});
    EXPECT_EQ(r.code, 0) << r.err;
    const auto ev = parsed(r);
    ASSERT_FALSE(ev.empty());
    for (const auto& j : ev) {
        EXPECT_TRUE(j.contains("t") && j["t"].is_number()) << j.dump();
        EXPECT_TRUE(j.contains("ev") && j["ev"].is_string()) << j.dump();
    }
    int oks = 0, dumps = 0;
    for (const auto& j : ev) {
        oks += j["ev"] == "ok";
        if (j["ev"] == "dump") {
            ++dumps;
            EXPECT_TRUE(j["nodes"].is_array());
            EXPECT_TRUE(j["scene"].is_string());
            EXPECT_NEAR(j["t"].get<double>(), 1.0, 1e-9);
        }
    }
    EXPECT_EQ(oks, 3);
    EXPECT_EQ(dumps, 1);
    EXPECT_EQ(ev.back()["ev"], "exit");
    // The first scene is reported when it runs, before any command; the application's own
    // set-up (log lines, host calls) may come ahead of it.
    size_t firstScene = ev.size(), firstOk = ev.size();
    for (size_t i = ev.size(); i-- > 0;) {
        if (ev[i]["ev"] == "scene") firstScene = i;
        if (ev[i]["ev"] == "ok") firstOk = i;
    }
    ASSERT_LT(firstScene, ev.size());
    EXPECT_LT(firstScene, firstOk);
    EXPECT_EQ(ev[firstScene]["t"].get<double>(), 0.0);
}

TEST(Binary, MalformedScriptLineNamesTheLineAndFails) {
    const auto file = std::filesystem::temp_directory_path() / ("kb_script_" + std::to_string(::getpid()));
    std::ofstream(file) << "wait 1\n# fine\ntap 10\nquit\n";
    const Result r = run({"--headless", "--script", file.string()});
    std::filesystem::remove(file);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Nothing ran: no time passed, no command was acknowledged.
    for (const auto& j : parsed(r)) EXPECT_NE(j["ev"], "ok");
}

TEST(Binary, PipeModeReadsCommandsFromStandardInput) {
    const Result r = run({"--headless", "--script", "-"}, "wait 0.5\ndump\nquit\n");
    EXPECT_EQ(r.code, 0) << r.err;
    const auto ev = parsed(r);
    std::vector<std::string> acks;
    for (const auto& j : ev)
        if (j["ev"] == "ok") acks.push_back(j["cmd"]);
    EXPECT_EQ(acks, (std::vector<std::string>{"wait 0.5", "dump", "quit"}));
}

TEST(Binary, BadOptionAndMissingScriptFail) {
    Result r = run({"--headless", "--window", "wide"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--window"), std::string::npos);
    r = run({"--headless", "--script", "/nonexistent/script.txt"});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("/nonexistent/script.txt"), std::string::npos);
}
#endif

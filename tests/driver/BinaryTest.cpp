// The game binary as a user runs it: command line in, JSON lines out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "BinaryRun.h"
#include "BuildPaths.h"
#include "ClosedPort.h"
#include "engine/base/EventStream.h"

#ifdef KB_WITH_GAME_BINARY
namespace {

using Result = BinaryRun;

// Runs the binary with arguments (and optional standard input).
Result run(const std::vector<std::string>& args, const std::string& input = "") {
    return BinaryRun::of(buildpaths::gameBinary, args, input);
}

std::vector<eng::Json> parsed(const Result& r) {
    return r.events();
}

}  // namespace

TEST(Binary, VersionOptionPrintsTheProjectsVersion) {
    const Result v = run({"--version"});
    EXPECT_EQ(v.code, 0) << v.err;
    EXPECT_EQ(v.lines, std::vector<std::string>{std::string("kipra-bendera ") + KB_PROJECT_VERSION});
}

// Without a Java host the program says so once; each call's failed lookup is still an event of
// the stream (and no longer a line on the terminal).
TEST(Binary, WithoutTheJavaHostOneLineSaysSoAndTheHostEventsStay) {
    const std::string dir = ::testing::TempDir() + "kb_binary_nohost";
    std::filesystem::remove_all(dir);
    const Result r = run({"--headless", "--data-dir", dir, "-e", "wait 1", "-e", "quit"});
    EXPECT_EQ(r.code, 0) << r.err;
    int said = 0, lookups = 0, hostEvents = 0;
    for (const auto& e : parsed(r)) {
        const std::string text = e.value("text", "");
        said += e["ev"] == "log" &&
                text == "running without the Java host: ads, analytics and store links are off";
        lookups += e["ev"] == "log" && text.rfind("JNI lookup failed: ", 0) == 0;
        hostEvents += e["ev"] == "host" && e["found"] == false;
    }
    EXPECT_EQ(said, 1);
    EXPECT_GT(hostEvents, 0);
    EXPECT_EQ(lookups, hostEvents);
    std::filesystem::remove_all(dir);
}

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
// The game's own handlers: going away pauses every sound that plays and nothing sounds or ends
// meanwhile; coming back resumes the effects (the effects switch is on) and the music only while
// its switch is on. The menu's music button switches the music off (and stops it).
TEST(Binary, BackgroundPausesTheSoundsAndForegroundResumesThemAsTheSwitchesSay) {
    struct Case {
        const char* name;
        std::vector<std::string> beforeLeaving;  // after 12 s, once the menu's theme plays
        bool musicOn;
    };
    const Case cases[] = {
        {"both switches on", {}, true},
        {"music switched off", {"tap 969 50", "wait 0.5"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data =
            std::filesystem::temp_directory_path() / ("kb_lifecycle_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        // Services on loopback ports where nothing listens: the run needs no network.
        std::vector<std::string> args = {"--headless",
                                         "--seed",
                                         "1",
                                         "--data-dir",
                                         data.string(),
                                         "--set",
                                         "content.base=" + ClosedPort::base(),
                                         "--set",
                                         "catalogue.base=" + ClosedPort::base(),
                                         "-e",
                                         "wait 12"};
        for (const std::string& cmd : c.beforeLeaving) args.insert(args.end(), {"-e", cmd});
        for (const char* cmd : {"background", "wait 3", "foreground", "wait 0.5", "quit"})
            args.insert(args.end(), {"-e", cmd});
        const Result r = run(args);
        std::filesystem::remove_all(data);
        EXPECT_EQ(r.code, 0) << r.err;
        const auto ev = parsed(r);
        auto indexOfOk = [&](const std::string& cmd) {
            for (size_t i = 0; i < ev.size(); ++i)
                if (ev[i]["ev"] == "ok" && ev[i]["cmd"] == cmd) return i;
            return ev.size();
        };
        const size_t away = indexOfOk("background"), back = indexOfOk("foreground");
        ASSERT_LT(away, back);

        // What plays when the app leaves: started and neither finished nor stopped.
        std::set<int> playing;
        std::set<int> music;
        for (size_t i = 0; i < away; ++i) {
            const eng::Json& e = ev[i];
            if (e["ev"] != "sound" || !e.contains("id")) continue;
            const int id = e["id"].get<int>();
            if (e["op"] == "play") {
                playing.insert(id);
                if (e.value("music", false)) music.insert(id);
            }
            if (e["op"] == "finish" || e["op"] == "stop") {
                playing.erase(id);
                music.erase(id);
            }
        }
        ASSERT_FALSE(playing.empty());
        EXPECT_EQ(music.empty(), !c.musicOn);

        auto soundsBetween = [&](size_t from, size_t to, const char* op) {
            std::set<int> ids;
            for (size_t i = from + 1; i < to; ++i)
                if (ev[i]["ev"] == "sound" && ev[i]["op"] == op) ids.insert(ev[i]["id"].get<int>());
            return ids;
        };
        // The pauses come with the background command (after the command before it ended).
        size_t previousOk = away - 1;
        while (previousOk > 0 && ev[previousOk]["ev"] != "ok") --previousOk;
        EXPECT_EQ(soundsBetween(previousOk, away, "pause"), playing);
        // Three seconds away: not one sound event (no finish, no new sound).
        size_t firstAfterAway = away + 1;
        while (firstAfterAway < back && ev[firstAfterAway]["ev"] != "sound") ++firstAfterAway;
        ASSERT_LT(firstAfterAway, back) << "no resume came";
        EXPECT_EQ(ev[firstAfterAway]["op"], "resume");
        EXPECT_GE(ev[firstAfterAway]["t"].get<double>(), ev[away]["t"].get<double>() + 3.0 - 1e-9);
        EXPECT_EQ(soundsBetween(away, back, "resume"), playing);
        EXPECT_TRUE(soundsBetween(away, back, "finish").empty());
        EXPECT_TRUE(soundsBetween(away, back, "play").empty());
        // Switched off, the music stays silent after the return as well.
        if (!c.musicOn) {
            for (size_t i = away; i < ev.size(); ++i)
                EXPECT_FALSE(ev[i]["ev"] == "sound" && ev[i].value("music", false)) << ev[i].dump();
        }
    }
}
#endif

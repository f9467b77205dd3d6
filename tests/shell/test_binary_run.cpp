// The game binary from a fresh writable folder, twice, with the content service on a loopback
// address given by --set: what a user's first and second start send, store and show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "BuildPaths.h"
#include "ClosedPort.h"
#include "LoopbackServer.h"
#include "engine/base/EventStream.h"

namespace {

// The promotion catalogue goes to a loopback port where nothing listens: no name lookup.
// The quit waits (real time) until the server has read `reports` requests: the eight virtual
// seconds run in a fraction of a real one, and the worker may not have connected by then on a
// busy machine.
std::vector<eng::Json> runGame(const std::string& dataDir, LoopbackServer& server, size_t reports) {
    const BinaryRun r = BinaryRun::fed(
        buildpaths::gameBinary,
        {"--headless", "--seed", "11", "--data-dir", dataDir, "--set", "content.base=" + server.base(),
         "--set", "catalogue.base=" + ClosedPort::base(), "--script", "-"},
        [&](const auto& send) {
            send("wait 8");
            EXPECT_TRUE(server.waitFor(reports));
            send("quit");
        });
    EXPECT_EQ(r.code, 0) << r.err;
    return r.events();
}

std::vector<std::string> pick(const std::vector<eng::Json>& events, const std::string& ev) {
    std::vector<std::string> out;
    for (const eng::Json& e : events) {
        if (e["ev"] != ev) continue;
        if (ev == "scene")
            out.push_back(e["name"].get<std::string>() + " " + e["transition"].get<std::string>());
        if (ev == "setting") out.push_back(e["store"].get<std::string>() + " " + e["key"].get<std::string>());
        if (ev == "http") out.push_back(e["url"].get<std::string>());
    }
    return out;
}

}  // namespace

TEST(GameBinary, FirstAndSecondStartFromAFreshFolder) {
    const auto dir = std::filesystem::temp_directory_path() / ("kb_binary_run_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    LoopbackServer server;

    const auto first = runGame(dir.string(), server, 2);
    const auto targets = server.targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].rfind("/api/app_install?key=", 0), 0u) << targets[0];
    EXPECT_EQ(targets[1].rfind("/api/app_open?key=", 0), 0u) << targets[1];
    EXPECT_NE(targets[0].find("&platform=android&package="), std::string::npos);

    EXPECT_EQ(pick(first, "scene"),
              (std::vector<std::string>{"SceneSplash none", "SceneLoading fade", "SceneMenu fade"}));
    const auto http = pick(first, "http");
    ASSERT_EQ(http.size(), 2u);
    for (const std::string& u : http) EXPECT_NE(u.find("key=<masked>"), std::string::npos) << u;
    const auto settings = pick(first, "setting");
    for (const char* s : {"plain f_st", "plain assetLoaded", "protected FORCE_UNZIP", "protected ZIP_SIZE"})
        EXPECT_NE(std::find(settings.begin(), settings.end(), s), settings.end()) << s;

    const auto second = runGame(dir.string(), server, 3);
    server.stop();
    const auto all = server.targets();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].rfind("/api/app_open?key=", 0), 0u) << all[2];
    EXPECT_EQ(pick(second, "http").size(), 1u);
    EXPECT_EQ(pick(second, "scene"), pick(first, "scene"));
    const auto again = pick(second, "setting");
    EXPECT_EQ(std::find(again.begin(), again.end(), "plain f_st"), again.end());
    EXPECT_EQ(std::find(again.begin(), again.end(), "protected FORCE_UNZIP"), again.end());
    std::filesystem::remove_all(dir);
}

// The run spoke from the voice folder `heard` (the menu's title at least), never from `notHeard`,
// and stored no language.
static void expectVoicesOf(const BinaryRun& r, const char* heard, const char* notHeard) {
    int inHeard = 0, inNotHeard = 0;
    for (const eng::Json& e : r.events()) {
        if (e["ev"] == "setting") {
            EXPECT_NE(e["key"], "USER_LANG") << "the language was stored";
        }
        if (e["ev"] != "sound" || e["op"] != "play") continue;
        const std::string path = e["path"];
        inHeard += path.rfind(heard, 0) == 0;
        inNotHeard += path.rfind(notHeard, 0) == 0;
    }
    EXPECT_GT(inHeard, 0) << "the menu's title voice";
    EXPECT_EQ(inNotHeard, 0);
}

// --lang picks the voice language for that run only: nothing is stored, and the next run
// without the option speaks the language it had before.
TEST(GameBinary, LangOptionHoldsForTheRunAndStoresNothing) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kb_binary_lang_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    struct Run {
        std::vector<std::string> lang;
        const char* heard;
        const char* notHeard;
    };
    for (const Run& run : {Run{{"--lang", "en"}, "sfx/voices_en/", "sfx/voices_id/"},
                           Run{{}, "sfx/voices_id/", "sfx/voices_en/"}}) {
        SCOPED_TRACE(run.heard);
        std::vector<std::string> args = {"--headless",
                                         "--seed",
                                         "11",
                                         "--data-dir",
                                         dir.string(),
                                         "--set",
                                         "content.base=" + ClosedPort::base(),
                                         "--set",
                                         "catalogue.base=" + ClosedPort::base(),
                                         "-e",
                                         "wait 9",
                                         "-e",
                                         "quit"};
        args.insert(args.end(), run.lang.begin(), run.lang.end());
        const BinaryRun r = BinaryRun::of(buildpaths::gameBinary, args);
        ASSERT_EQ(r.code, 0) << r.err;
        expectVoicesOf(r, run.heard, run.notHeard);
    }
    std::filesystem::remove_all(dir);
}

// Without --lang the game speaks the user's language (the environment as gettext reads it), for
// the run only: a language it does not have is English, C is Indonesian, and --lang still wins.
TEST(GameBinary, WithoutLangTheUsersLanguageHoldsForTheRun) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kb_binary_userlang_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    struct Run {
        std::vector<std::string> env;   // given to env(1), after clearing the four variables
        std::vector<std::string> lang;  // --lang, if any
        const char* heard;
        const char* notHeard;
    };
    const Run runs[] = {
        {{"LANG=de_DE.UTF-8"}, {}, "sfx/voices_de/", "sfx/voices_id/"},
        {{"LANG=C"}, {}, "sfx/voices_id/", "sfx/voices_en/"},
        {{"LANGUAGE=xx:fr", "LANG=C.UTF-8"}, {}, "sfx/voices_fr/", "sfx/voices_id/"},
        {{"LANG=nl_NL.UTF-8"}, {}, "sfx/voices_en/", "sfx/voices_id/"},
        {{"LANG=id_ID.UTF-8"}, {}, "sfx/voices_id/", "sfx/voices_en/"},
        {{"LC_ALL=en_GB.UTF-8", "LANG=id_ID.UTF-8"}, {}, "sfx/voices_en/", "sfx/voices_id/"},
        {{"LANG=en_US.UTF-8"}, {"--lang", "id"}, "sfx/voices_id/", "sfx/voices_en/"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.env.back());
        std::vector<std::string> args = {"-u", "LANGUAGE", "-u", "LC_ALL", "-u", "LC_MESSAGES", "-u", "LANG"};
        args.insert(args.end(), run.env.begin(), run.env.end());
        args.insert(args.end(), {buildpaths::gameBinary, "--headless", "--seed", "11", "--data-dir", dir.string(),
                                 "--set", "content.base=" + ClosedPort::base(), "--set",
                                 "catalogue.base=" + ClosedPort::base(), "-e", "wait 9", "-e", "quit"});
        args.insert(args.end(), run.lang.begin(), run.lang.end());
        const BinaryRun r = BinaryRun::of("/usr/bin/env", args);
        ASSERT_EQ(r.code, 0) << r.err;
        expectVoicesOf(r, run.heard, run.notHeard);
    }
    std::filesystem::remove_all(dir);
}

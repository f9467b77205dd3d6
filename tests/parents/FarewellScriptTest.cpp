// Plays the farewell script on the game binary (headless) and checks its event stream: the
// farewell comes from the exit panel's later button without a transition, silences the music,
// plays its voice, and the program ends by itself 2.0 s later with exit code 0 although it was
// tapped and given the back key all along.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/EventStream.h"

namespace {

struct ScriptRun {
    int code = -1;
    std::vector<eng::Json> events;
};

ScriptRun play(const std::string& script) {
    const auto data =
        std::filesystem::temp_directory_path() / ("kb_parents_bye_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const std::string cmd = std::string("'") + KB_BINARY + "' --headless --seed 3 --assets '" + KB_ASSET_DIR +
                            "' --data-dir '" + data.string() + "' --script '" + script + "' 2>/dev/null";
    ScriptRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        eng::Json j = eng::Json::parse(line, nullptr, false);
        if (!j.is_discarded()) r.events.push_back(std::move(j));
    }
    std::filesystem::remove_all(data);
    return r;
}

TEST(FarewellScript, EndsTheProgram2SecondsAfterTheFarewellStarts) {
    const ScriptRun r = play(KB_FAREWELL_SCRIPT);
    EXPECT_EQ(r.code, 0);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back()["ev"], "exit");

    std::vector<std::string> scenes;
    double byeAt = -1, exitAt = -1, voiceAt = -2;
    int commandsDone = 0, commandsAfterBye = 0;
    bool musicPlaying = false, byeVoice = false, soundAfterVoice = false;
    for (const eng::Json& e : r.events) {
        EXPECT_NE(e["ev"], "error") << e.dump();
        const std::string ev = e["ev"];
        if (ev == "scene") {
            scenes.push_back(e["name"].get<std::string>() + " " + e["transition"].get<std::string>());
            if (e["name"] == "SceneBye") byeAt = e["t"];
        }
        if (ev == "exit") exitAt = e.value("t", -1.0);
        if (ev == "ok") {
            ++commandsDone;
            if (byeAt >= 0) ++commandsAfterBye;
        }
        if (ev == "sound" && e.value("music", false)) {
            if (e["op"] == "play") musicPlaying = true;
            if (e["op"] == "stop") musicPlaying = false;
        }
        if (ev == "sound" && e["op"] == "play" && !e.value("music", false)) {
            const std::string path = e["path"];
            if (byeVoice) soundAfterVoice = true;
            // The farewell's set-up speaks before its scene line (the factory runs first).
            if (path.find("/bye.ogg") != std::string::npos) {
                byeVoice = true;
                voiceAt = e["t"];
                EXPECT_FALSE(musicPlaying) << "the music is silent when the farewell speaks";
            }
        }
    }
    const std::vector<std::string> expected = {"SceneSplash none", "SceneLoading fade", "SceneMenu fade",
                                               "SceneBye none"};
    EXPECT_EQ(scenes, expected);
    EXPECT_TRUE(byeVoice);
    EXPECT_DOUBLE_EQ(voiceAt, byeAt);
    EXPECT_FALSE(soundAfterVoice) << "taps and the back key play nothing on the farewell";
    ASSERT_GE(byeAt, 0);
    ASSERT_GE(exitAt, 0);
    EXPECT_NEAR(exitAt - byeAt, 2.0, 1.5 / 60);
    // The script's last "wait 5" is cut short by the end of the program: not every command ran
    // to its end after the farewell started, and nothing came after.
    EXPECT_LT(exitAt, byeAt + 5.0);
    EXPECT_GT(commandsDone, commandsAfterBye);
}

}  // namespace

// Plays the farewell script on the game binary (headless) and checks its event stream: the
// farewell comes from the exit panel's later button without a transition, silences the music,
// plays its voice, and the program ends by itself 2.0 s later with exit code 0 although it was
// tapped and given the back key all along.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "BuildPaths.h"
#include "engine/base/EventStream.h"

namespace {

// The exit code and the event stream of one run of the script.
struct ScriptRun {
    int code = -1;
    std::vector<eng::Json> events;
};

ScriptRun play(const std::string& script) {
    const auto data =
        std::filesystem::temp_directory_path() / ("kb_parents_bye_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const BinaryRun run = BinaryRun::of(buildpaths::gameBinary,
                                        {"--headless", "--seed", "3", "--assets", buildpaths::assetDir,
                                         "--data-dir", data.string(), "--script", script});
    std::filesystem::remove_all(data);
    return ScriptRun{run.code, run.events()};
}

TEST(FarewellScript, EndsTheProgram2SecondsAfterTheFarewellStarts) {
    const ScriptRun r = play(buildpaths::farewellScript);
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

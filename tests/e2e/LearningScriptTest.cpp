// Plays the learning script on the game binary (headless) and checks the event stream it prints:
// the scenes in their order with their transitions, the region and country voices, the continent
// voice of every return, and the menu at the end.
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

ScriptRun play(const std::string& script, const std::string& seed) {
    const auto data =
        std::filesystem::temp_directory_path() / ("kb_e2e_learning_" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const BinaryRun run = BinaryRun::of(buildpaths::gameBinary,
                                        {"--headless", "--seed", seed, "--assets", buildpaths::assetDir,
                                         "--data-dir", data.string(), "--script", script});
    std::filesystem::remove_all(data);
    return ScriptRun{run.code, run.events()};
}

std::string sceneLine(const eng::Json& e) {
    return e["name"].get<std::string>() + " " + e["transition"].get<std::string>();
}

class LearningScript : public testing::TestWithParam<const char*> {};

TEST_P(LearningScript, EveryContinentAndBackToTheMenu) {
    const ScriptRun r = play(buildpaths::learningScript, GetParam());
    ASSERT_EQ(r.code, 0);

    std::vector<std::string> scenes, sounds;
    for (const eng::Json& e : r.events) {
        EXPECT_NE(e["ev"], "error") << e.dump();
        if (e["ev"] == "scene") scenes.push_back(sceneLine(e));
        if (e["ev"] == "sound" && e["op"] == "play") sounds.push_back(e["path"]);
    }
    std::vector<std::string> expected = {"SceneSplash none", "SceneLoading fade", "SceneMenu fade",
                                         "ScenePilihBenua move-in-left"};
    for (int i = 0; i < 5; ++i) {
        expected.push_back("SceneBelajar move-in-top");
        expected.push_back("ScenePilihBenua slide-in-bottom");
    }
    expected.push_back("SceneMenu slide-in-right");
    EXPECT_EQ(scenes, expected);

    auto heard = [&](const std::string& name) {
        for (const std::string& s : sounds)
            if (s == "sfx/" + name + ".ogg" || s == "sfx/voices_id/" + name + ".ogg") return true;
        return false;
    };
    struct Region {
        int benua, bagian;
        const char* continent;
    };
    for (Region g : {Region{1, 2, "australia"}, Region{2, 2, "amerika"}, Region{3, 5, "asia"},
                     Region{4, 4, "afrika"}, Region{5, 3, "eropa"}}) {
        const std::string region = "bendera/" + std::to_string(g.benua) + "/" + std::to_string(g.bagian);
        EXPECT_TRUE(heard(region + "/nama-bagian")) << region;
        EXPECT_TRUE(heard(region + "/1")) << region << ": the first country is spoken";
        EXPECT_TRUE(heard(std::string("benua_") + g.continent)) << g.continent;
    }
    EXPECT_TRUE(heard("bendera/1/2/2")) << "next in Oceania speaks Kiribati";
    EXPECT_TRUE(heard("bendera/2/2/8")) << "the grid's middle flag of its second row is Jamaica";

    // The region and the grid left their marks: the game theme came and went with each visit,
    // and the last screen is the menu.
    int gameplay = 0;
    for (const eng::Json& e : r.events)
        if (e["ev"] == "sound" && e["op"] == "play" && e["path"] == "sfx/gameplay.ogg") ++gameplay;
    EXPECT_EQ(gameplay, 5);
    const eng::Json* dump = nullptr;
    for (const eng::Json& e : r.events)
        if (e["ev"] == "dump") dump = &e;
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ((*dump)["scene"], "SceneMenu");
}

// Two seeds: the splash and the menu's title voice draw from the shared random engine, so the
// timings before the first tap differ; the script's waits cover both.
INSTANTIATE_TEST_SUITE_P(Seeds, LearningScript, testing::Values("1", "7"));

}  // namespace

#pragma once
// The scenes whose entry the scene benchmarks time, with the flow state their set-up reads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/GlobalVar.h"
#include "engine/core/Scene.h"
#include "games/SceneGameTebakGambar.h"
#include "games/ScenePilihPermainan.h"
#include "games/SceneResult.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"
#include "learning/SceneBelajar.h"
#include "learning/ScenePilihBenua.h"
#include "menus/SceneMenu.h"
#include "menus/ScenePersetujuan.h"
#include "menus/SceneSettings.h"

namespace scene_bench {

struct Target {
    const char* name;
    eng::Scene* (*factory)();
};

inline const Target kTargets[] = {
    {"SceneMenu", &SceneMenu::scene},
    {"ScenePilihBenua", &ScenePilihBenua::scene},
    {"ScenePilihPermainan", &ScenePilihPermainan::scene},
    {"ScenePersetujuan", &ScenePersetujuan::scene},
    {"SceneSettings", &SceneSettings::scene},
    {"SceneBelajar", &SceneBelajar::scene},
    {"SceneTebakCepat", &SceneTebakCepat::scene},
    {"SceneGameTebakGambar", &SceneGameTebakGambar::scene},
    {"SceneResult", &SceneResult::scene},
};

// What a player who reached these scenes would have set: the first region, a finished quiz.
inline void setFlowState() {
    CustomVar::stateBenua = 1;
    CustomVar::stateBagian = 1;
    CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(1, 1);
    CustomVar::bAni = false;
    GlobalVar::resultsGame = 1;
    GlobalVar::resultsScore = 50;
    GlobalVar::resultsStar = 2;
}

// --runs N (default 5), --scene NAME (only that scene), --transition game|slide|fade|none (the
// window's entries: each the way the game enters it, by default), --host CLASSPATH (the window's
// entries with the Java host running; "installed": the jar the game itself would start).
struct Options {
    int runs = 5;
    const char* only = nullptr;
    const char* transition = "game";
    const char* host = nullptr;
    Options(int argc, char** argv) {
        for (int i = 1; i + 1 < argc; ++i) {
            if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
            if (!std::strcmp(argv[i], "--scene")) only = argv[i + 1];
            if (!std::strcmp(argv[i], "--transition")) transition = argv[i + 1];
            if (!std::strcmp(argv[i], "--host")) host = argv[i + 1];
        }
    }
    bool wants(const Target& t) const { return !only || !std::strcmp(only, t.name); }
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace scene_bench

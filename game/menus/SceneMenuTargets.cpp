#include "menus/SceneMenuTargets.h"

#include "advertising/NuvikCrossAdsSide.h"
#include "games/ScenePilihPermainan.h"
#include "menus/SceneBye.h"
#include "menus/ScenePersetujuan.h"

namespace {
// The targets built into the program. Each scene's engineer fills in one line, e.g.
//   constexpr SceneMenuTargets::SceneFactory kGate = &ScenePersetujuan::scene;
//   constexpr SceneMenuTargets::PanelAdder kSidePanel = [](eng::Node* m) { NuvikCrossAdsSide::add(m, 0, 0);
//   };
constexpr SceneMenuTargets::SceneFactory kGate = &ScenePersetujuan::scene;
constexpr SceneMenuTargets::SceneFactory kGameChooser = &ScenePilihPermainan::scene;
constexpr SceneMenuTargets::SceneFactory kFarewell = &SceneBye::scene;
constexpr SceneMenuTargets::PanelAdder kSidePanel = [](eng::Node* m) { NuvikCrossAdsSide::add(m, 0, 0); };
}  // namespace

SceneMenuTargets::SceneFactory SceneMenuTargets::gate = kGate;
SceneMenuTargets::SceneFactory SceneMenuTargets::gameChooser = kGameChooser;
SceneMenuTargets::SceneFactory SceneMenuTargets::farewell = kFarewell;
SceneMenuTargets::PanelAdder SceneMenuTargets::sidePanel = kSidePanel;

void SceneMenuTargets::reset() {
    gate = kGate;
    gameChooser = kGameChooser;
    farewell = kFarewell;
    sidePanel = kSidePanel;
}

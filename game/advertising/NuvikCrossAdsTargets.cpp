#include "advertising/NuvikCrossAdsTargets.h"

namespace {
// The targets built into the program, e.g.
//   constexpr NuvikCrossAdsTargets::SceneFactory kMoreApps = &SceneMore::scene;
constexpr NuvikCrossAdsTargets::SceneFactory kMoreApps = nullptr;
constexpr NuvikCrossAdsTargets::SceneFactory kFarewell = nullptr;
}  // namespace

NuvikCrossAdsTargets::SceneFactory NuvikCrossAdsTargets::moreApps = kMoreApps;
NuvikCrossAdsTargets::SceneFactory NuvikCrossAdsTargets::farewell = kFarewell;

void NuvikCrossAdsTargets::reset() {
    moreApps = kMoreApps;
    farewell = kFarewell;
}

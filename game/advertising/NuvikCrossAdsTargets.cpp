/*
 * Holds two replaceable scene-factory pointers; both start from compile-time constants, so they
 * are set before any static constructor runs, and reset copies the same constants back.
 */
#include "advertising/NuvikCrossAdsTargets.h"

#include "menus/SceneBye.h"
#include "menus/SceneMore.h"

namespace {
// The targets built into the program.
constexpr NuvikCrossAdsTargets::SceneFactory kMoreApps = &SceneMore::scene;
constexpr NuvikCrossAdsTargets::SceneFactory kFarewell = &SceneBye::scene;
}  // namespace

NuvikCrossAdsTargets::SceneFactory NuvikCrossAdsTargets::moreApps = kMoreApps;
NuvikCrossAdsTargets::SceneFactory NuvikCrossAdsTargets::farewell = kFarewell;

void NuvikCrossAdsTargets::reset() {
    moreApps = kMoreApps;
    farewell = kFarewell;
}

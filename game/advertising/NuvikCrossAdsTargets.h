#pragma once
// The scenes the promotion presentations lead to: the more-apps page (the side panel's tab) and
// the farewell scene (the exit dialog's exit button), which live in the menus folder. A target
// left empty (tests may empty one) makes the button do everything but change the scene (one log
// line).
//
// Filling a target is one line in NuvikCrossAdsTargets.cpp. Tests may point a target at a probe
// scene and call reset() afterwards.
namespace eng {
class Scene;
}  // namespace eng

class NuvikCrossAdsTargets {
  public:
    NuvikCrossAdsTargets() = delete;

    using SceneFactory = eng::Scene* (*)();

    static SceneFactory moreApps;  // the maker's catalogue page
    static SceneFactory farewell;  // the last scene, which ends the app

    // Back to the targets built into the program.
    static void reset();
};

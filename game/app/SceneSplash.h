#pragma once
// The first scene: the maker's animated logo with its jingle, the install and open reports to
// the content service, the checks of the prepared resource data, a short loading bar, then the
// loading scene. No input at all.
#include <string>

#include "engine/core/Layer.h"

namespace eng {
class Label;
class ProgressBar;
class Scene;
class Sprite;
}  // namespace eng

class SceneSplash : public eng::Layer {
  public:
    // Bumping it in a new build invalidates the prepared data of every installation once.
    static constexpr int kPreparationRevision = 17;
    static constexpr const char* kResourceArchive = "internal/data/nuvik.app";
    static constexpr const char* kJingle = "splash/sfx/nuvikworks";
    // The status line's letters.
    static constexpr const char* kStatusFont = "splash/fonts/glenbold.ttf";

    static eng::Scene* scene();

    bool init() override;
    // Polls the first-use unpacking; only runs while scheduled (see loadAsset's caller).
    void update(float dt) override;

    void loadAsset();
    void finish();

    eng::Sprite* loadingPanel = nullptr;
    eng::ProgressBar* loadingBar = nullptr;
    eng::Label* statusText = nullptr;

    // The content-service address of a report: base + path + "?key=...&platform=android&package=...".
    static std::string reportUrl(const std::string& path, const std::string& packageName);

  private:
    void sendReports();
    void checkPreparedData();
    eng::Sprite* picture(const std::string& name) const;
    void buildStreaks(float& m);
    void buildLogo();
    void buildLoadingBar();
    void stepA();
    void stepB();

    std::string folder_;
};

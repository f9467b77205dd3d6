// The game's entry point: the launcher parses the options, picks the backend and runs the
// application object; the options that belong to the platform services are applied here.
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/headless/Launcher.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SharedRandom.h"
#include "engine/sdl/SdlDesktop.h"
#include "app/HostBridge.h"

#if __has_include("app/KipraApp.h")
#include "app/KipraApp.h"
#define KB_HAVE_GAME_APP 1
#endif

namespace {

#ifndef KB_HAVE_GAME_APP
// Until the game's own application object lands, the program shows an empty screen at the
// game's design resolution.
class EmptyApplication : public eng::Application {
  public:
    bool onStart() override {
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ShowAll);
        eng::Director::runFirstScene(eng::Scene::create());
        return true;
    }
};
#endif

void applyPlatformOptions(const eng::LaunchOptions& o) {
    eng::Platform::setMode(o.headless ? eng::Platform::Mode::Headless : eng::Platform::Mode::Desktop);
    if (!o.assetsDir.empty()) eng::Files::setAssetRoot(o.assetsDir);
    if (!o.dataDir.empty()) eng::Files::setWritablePath(o.dataDir);
    // One asset root for pictures, fonts, sounds and data files alike.
    eng::AssetPaths::setResolver([](const std::string& path) { return eng::Files::fullPath(path); });
    for (const auto& [name, value] : o.settings) eng::BuildSettings::set(name, value);
    if (o.seed) eng::SharedRandom::seed(*o.seed);
}

}  // namespace

int main(int argc, char** argv) {
    eng::Launcher::addOptionsHook(applyPlatformOptions);
    // After the platform options: the JVM host reads the data folder and the mode they set.
    addJvmHostOption();
    eng::SdlDesktop::install();
#ifdef KB_HAVE_GAME_APP
    return eng::Launcher::main(argc, argv, KipraApp::create);
#else
    return eng::Launcher::main(argc, argv, [] { return std::make_unique<EmptyApplication>(); });
#endif
}

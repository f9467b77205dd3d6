// A program built like the game's: the launcher with --jvm-host wired, and an application
// whose start-up makes the host calls a first scene makes. The driver test runs it with and
// without the Java host.
#include <memory>

#include "advertising/NuvikAds.h"
#include "app/GlobalVarBridge.h"
#include "app/HostBridge.h"
#include "app/NuvikAnalytics.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/headless/Launcher.h"
#include "engine/platform/Files.h"

namespace {

class HostCallingApplication : public eng::Application {
  public:
    bool onStart() override {
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ShowAll);
        eng::Director::runFirstScene(eng::Scene::create());
        NuvikAnalytics::logScreen("SceneSplash");
        GlobalVarBridge::jniGetPackageName();
        GlobalVarBridge::jniIsTablet();
        // The desktop banner answers a moment later on a host thread, possibly while the
        // program is already ending.
        NuvikAds::showBanner();
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    eng::Launcher::addOptionsHook([](const eng::LaunchOptions& o) {
        if (!o.dataDir.empty()) eng::Files::setWritablePath(o.dataDir);
    });
    addJvmHostOption();
    return eng::Launcher::main(argc, argv, [] { return std::make_unique<HostCallingApplication>(); });
}

// The game's entry point: the launcher parses the options, picks the backend and runs the
// application object; the options that belong to the platform services are applied here.
#include "app/HostBridge.h"
#include "app/KipraApp.h"
#include "app/StartOptionsCheck.h"
#include "engine/core/AssetPaths.h"
#include "engine/headless/Launcher.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SharedRandom.h"
#include "engine/sdl/SdlDesktop.h"

namespace {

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
    eng::Launcher::addOptionsCheck(StartOptionsCheck::settle);
    eng::Launcher::addOptionsHook(applyPlatformOptions);
    // After the platform options: the JVM host reads the data folder and the mode they set.
    addJvmHostOption();
    eng::SdlDesktop::install();
    return eng::Launcher::main(argc, argv, KipraApp::create);
}

// The game's entry point: the launcher parses the options, picks the backend and runs the
// application object; the options that belong to the platform services are applied here.
#include "app/HostBridge.h"
#include "app/KipraApp.h"
#include "app/StartOptionsCheck.h"
#include "engine/base/ExitPaths.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/View.h"
#include "engine/headless/Launcher.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "engine/sdl/SdlDesktop.h"
#include "games/GameRandom.h"

namespace {

void applyPlatformOptions(const eng::LaunchOptions& o) {
    eng::Platform::setMode(o.headless ? eng::Platform::Mode::Headless : eng::Platform::Mode::Desktop);
    if (!o.assetsDir.empty()) eng::Files::setAssetRoot(o.assetsDir);
    eng::AssetPaths::setRoot(eng::Files::assetRoot());
    // The icons are installed beside the tree (share/icons), and built beside it in the build.
    eng::View::setIconFile(eng::Files::assetRoot() + "../icons/hicolor/128x128/apps/kipra-bendera.png");
    if (!o.dataDir.empty()) eng::Files::setWritablePath(o.dataDir);
    // One asset root for pictures, fonts, sounds and data files alike.
    eng::AssetPaths::setResolver([](const std::string& path) { return eng::Files::fullPath(path); });
    for (const auto& [name, value] : o.settings) eng::BuildSettings::set(name, value);
    if (o.seed) eng::SharedRandom::seed(*o.seed);
    GameRandom::seedAtStart(o.seed);
    // The desktop game keeps its routine lines in the writable folder; the terminal gets only
    // warnings and errors (and everything with --verbose). Headless runs put them in the stream.
    if (!o.headless) {
        const std::string logFile = eng::Files::writablePath() + "kipra-bendera.log";
        if (!eng::Log::setFile(logFile)) eng::Log::print("cannot write the log file %s", logFile.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    eng::Launcher::setVersion(eng::Platform::version());
    // Every way out closes the store: its journal is folded into the file, and values kept in
    // memory after a passing fault get a last try at reaching it.
    eng::ExitPaths::addCloser([] { eng::SettingsStore::close(); });
    eng::Launcher::addOptionsCheck(StartOptionsCheck::settle);
    eng::Launcher::addOptionsHook(applyPlatformOptions);
    // After the platform options: the JVM host reads the data folder and the mode they set.
    addJvmHostOption();
    eng::SdlDesktop::install();
    return eng::Launcher::main(argc, argv, KipraApp::create);
}

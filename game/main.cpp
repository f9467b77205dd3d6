// The game's entry point: options, backend and application are set up by the launcher.
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/headless/Launcher.h"
#include "engine/sdl/SdlDesktop.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    eng::SdlDesktop::install();
    return eng::Launcher::main(argc, argv, [] { return std::make_unique<EmptyApplication>(); });
}

// Draws the screens that show the game is safe to hand to a child, headless, into PNG files:
// the menu with no service configured, an alert over a running scene, the focus after a right
// quiz answer, and the first focus of each scene (one key pressed as it opens).
// Usage: safety_screens DIR
#include <cstdio>
#include <functional>
#include <string>

#include "SceneHarness.h"
#include "app/GlobalVar.h"
#include "engine/core/AlertOverlay.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/KeyCode.h"
#include "engine/sdl/SoftwareFrame.h"
#include "games/SceneGameTebakGambar.h"
#include "games/ScenePilihPermainan.h"
#include "games/SceneResult.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"
#include "learning/SceneBelajar.h"
#include "learning/ScenePilihBenua.h"
#include "menus/SceneMenu.h"
#include "menus/SceneMore.h"

namespace {

std::string out;
bool ok = true;

void shoot(const std::string& name) {
    eng::DrawList list;
    eng::Director::buildDrawList(list);
    std::string error;
    const std::string file = out + name;
    if (!eng::SoftwareFrame::screenshot(list, eng::View::windowSize(), file, error)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        ok = false;
        return;
    }
    std::printf("%s\n", file.c_str());
}

// A scene opened on its own, run for `settle` seconds, then one key: the first focus.
template <class T>
void firstFocus(const char* name, eng::Scene* (*factory)(), double settle, std::function<void()> before = {}) {
    SceneHarness h(std::string("screens_") + name);
    if (before) before();
    h.start<T>(factory);
    h.advance(settle);
    h.key(eng::kKeyDown);
    h.advance(0.3);
    shoot(std::string("focus-first-") + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: safety_screens OUTPUT_DIR\n");
        return 2;
    }
    out = std::string(argv[1]) + "/";
    {
        SceneHarness h("screens_menu");
        h.start<SceneMenu>(&SceneMenu::scene);
        h.advance(3.0);
        shoot("menu-no-services.png");
        // An alert over the running menu: the title goes on floating under it.
        const SceneMore::FailedTexts t = SceneMore::failedTexts(0);
        eng::AlertOverlay::setLook({"fonts/Dimbo.ttf", "OK"});
        eng::AlertOverlay::show(t.title, t.message);
        h.advance(0.5);
        shoot("alert-over-menu.png");
    }
    firstFocus<SceneMenu>("menu", &SceneMenu::scene, 2.0);
    firstFocus<ScenePilihBenua>("chooser", &ScenePilihBenua::scene, 1.5);
    firstFocus<SceneBelajar>("learning", &SceneBelajar::scene, 2.5, [] {
        CustomVar::stateBenua = 2;
        CustomVar::stateBagian = 3;
        CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(2, 3);
    });
    firstFocus<ScenePilihPermainan>("games", &ScenePilihPermainan::scene, 1.0);
    firstFocus<SceneTebakCepat>("quiz", &SceneTebakCepat::scene, 1.0);
    firstFocus<SceneGameTebakGambar>("memory", &SceneGameTebakGambar::scene, 1.0);
    firstFocus<SceneResult>("result", &SceneResult::scene, 4.5, [] {
        GlobalVar::resultsGame = 2;
        GlobalVar::resultsScore = 120;
        GlobalVar::resultsStar = 3;
    });
    {
        // Keys only: the start face, a right answer, and the next question opens with the focus
        // on its middle flag.
        SceneHarness h("screens_quiz");
        SceneTebakCepat* q = h.start<SceneTebakCepat>(&SceneTebakCepat::scene);
        h.advance(1.0);
        h.key(eng::kKeyDown);
        h.key(eng::kKeyEnter);
        h.advance(1.5);
        eng::FocusManager& focus = eng::Director::runningScene()->focus();
        focus.focus(q->childByTag(q->correctPosition));
        h.key(eng::kKeyEnter);
        h.advance(2.0);
        shoot("focus-quiz-after-right-answer.png");
    }
    {
        // The memory game's first board after its preview: the focus on the first card.
        SceneHarness h("screens_memory");
        h.start<SceneGameTebakGambar>(&SceneGameTebakGambar::scene);
        h.advance(2.0);
        h.key(eng::kKeyDown);
        h.key(eng::kKeyEnter);
        h.advance(4.5);
        shoot("focus-memory-first-card.png");
    }
    return ok ? 0 : 1;
}

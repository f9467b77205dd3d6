// Draws the promotion screens headless into PNG files: the main menu with the full side panel,
// the exit dialog over the menu, and the full-screen promotion, in any of the game's languages
// (Indonesian by default).
// Usage: crosspromo_screens DIR [CODE]
#include <cstdio>
#include <string>

#include "PromoHarness.h"
#include "ServicePages.h"
#include "TestPng.h"
#include "advertising/NuvikCrossAdsSide.h"
#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "engine/core/DrawList.h"
#include "engine/sdl/SoftwareFrame.h"
#include "menus/SceneMenu.h"
#include "services/PictureLanguage.h"

namespace {

// Draws the scene as it stands at the moment of the call. The path goes to stdout on success and
// the reason to stderr on failure; the caller gets false and can carry on with the next picture.
bool shoot(const std::string& file) {
    eng::DrawList list;
    eng::Director::buildDrawList(list);
    std::string error;
    if (!eng::SoftwareFrame::screenshot(list, eng::View::windowSize(), file, error)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// Gives each of the four units its own pair of colours, so that a swapped or missing picture can
// be seen in the result.
void icons(PromoHarness& h) {
    const testpng::Rgb from[4] = {{230, 70, 70}, {60, 150, 230}, {70, 190, 90}, {240, 170, 40}};
    const testpng::Rgb to[4] = {{250, 200, 90}, {160, 230, 250}, {200, 240, 120}, {250, 240, 160}};
    const char* units[4] = {"icon_ads1", "icon_ads2", "icon_ads3", "icon_ads4"};
    for (int i = 0; i < 4; ++i) h.putPicture(units[i], testpng::make(84, 84, from[i], to[i]));
}

int runLanguage = 0;

// The harness starts from language 0: each screen is set to the run's language.
void language() {
    GlobalVar::language = runLanguage;
    eng::SettingsStore::setInt("USER_LANG", runLanguage);
}

}  // namespace

int main(int argc, char** argv) {
    runLanguage = argc == 3 ? Languages::fromCode(argv[2]) : 0;
    if (argc < 2 || argc > 3 || runLanguage < 0) {
        std::fprintf(stderr, "usage: crosspromo_screens OUTPUT_DIR [LANGUAGE CODE: id, en, de, ...]\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    bool ok = true;
    {
        PromoHarness h("screens_menu");
        language();
        eng::BuildSettings::set("catalogue.base", "http://127.0.0.1:1/");
        servicepages::configureAll();  // the maker's deployment: the side panel's tab is there
        icons(h);
        h.start<SceneMenu>(&SceneMenu::scene);
        h.run(3.0);
        ok = shoot(out + "crosspromo-menu-side-panel.png") && ok;
    }
    {
        PromoHarness h("screens_dialog");
        language();
        eng::BuildSettings::set("catalogue.base", "http://127.0.0.1:1/");
        servicepages::configureAll();  // the maker's deployment: the side panel's tab is there
        icons(h);
        h.putPicture(NuvikCrossAdsDialog::unitName(),
                     eng::Files::readByteString(PictureLanguage::resolve("", "gfx/TitleKipraBendera.png")));
        SceneMenu* menu = h.start<SceneMenu>(&SceneMenu::scene);
        h.run(2.0);
        NuvikCrossAdsDialog::showExitAdsWithLocalCallback(menu, "PanelExit.png", "ButtonClose1.png",
                                                          NuvikCrossAdsInterstitial::getEmptyCallback(), 0);
        h.run(1.0);
        ok = shoot(out + "crosspromo-exit-dialog.png") && ok;
    }
    {
        PromoHarness h("screens_full");
        language();
        eng::BuildSettings::set("catalogue.base", "http://127.0.0.1:1/");
        servicepages::configureAll();  // the maker's deployment: the side panel's tab is there
        h.putPicture(NuvikCrossAdsDialog::unitName(), eng::Files::readByteString("gfx/BackdropPilihPermainan.png"));
        h.start<SceneMenu>(&SceneMenu::scene);
        h.run(2.0);
        NuvikCrossAdsInterstitial::showInterstitial(NuvikCrossAdsInterstitial::getEmptyCallback());
        h.run(1.25);
        ok = shoot(out + "crosspromo-fullscreen.png") && ok;
    }
    return ok ? 0 : 1;
}

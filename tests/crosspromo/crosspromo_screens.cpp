// Draws the promotion screens headless into PNG files: the main menu with the full side panel,
// the exit dialog over the menu, and the full-screen promotion, in Indonesian or in English.
// Usage: crosspromo_screens DIR [id|en]
#include <cstdio>
#include <string>

#include "PromoHarness.h"
#include "ServicePages.h"
#include "TestPng.h"
#include "advertising/NuvikCrossAdsSide.h"
#include "app/GlobalVar.h"
#include "engine/core/DrawList.h"
#include "engine/sdl/SoftwareFrame.h"
#include "menus/SceneMenu.h"

namespace {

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

void icons(PromoHarness& h) {
    const testpng::Rgb from[4] = {{230, 70, 70}, {60, 150, 230}, {70, 190, 90}, {240, 170, 40}};
    const testpng::Rgb to[4] = {{250, 200, 90}, {160, 230, 250}, {200, 240, 120}, {250, 240, 160}};
    const char* units[4] = {"icon_ads1", "icon_ads2", "icon_ads3", "icon_ads4"};
    for (int i = 0; i < 4; ++i) h.putPicture(units[i], testpng::make(84, 84, from[i], to[i]));
}

bool english = false;

// The harness starts from language 0; the full-screen promotion reads the stored language.
void language() {
    GlobalVar::language = english ? 1 : 0;
    eng::SettingsStore::setInt("USER_LANG", GlobalVar::language);
}

const char* exitUnit() {
    return english ? "exit_ads_en" : "exit_ads_id";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "id" && std::string(argv[2]) != "en")) {
        std::fprintf(stderr, "usage: crosspromo_screens OUTPUT_DIR [id|en]\n");
        return 2;
    }
    english = argc == 3 && std::string(argv[2]) == "en";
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
        h.putPicture(exitUnit(), eng::Files::readByteString(english ? "gfx/en/TitleKipraBendera.png"
                                                                    : "gfx/TitleKipraBendera.png"));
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
        h.putPicture(exitUnit(), eng::Files::readByteString("gfx/BackdropPilihPermainan.png"));
        h.start<SceneMenu>(&SceneMenu::scene);
        h.run(2.0);
        NuvikCrossAdsInterstitial::showInterstitial(NuvikCrossAdsInterstitial::getEmptyCallback());
        h.run(1.25);
        ok = shoot(out + "crosspromo-fullscreen.png") && ok;
    }
    return ok ? 0 : 1;
}

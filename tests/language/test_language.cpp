// Every screen of the game in both languages: in English every picture that carries words is its
// English form, in Indonesian none is; every label fits its box (shrunk to fit where it must), or
// without a box the picture it sits on.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "SceneHarness.h"
#include "app/GlobalVar.h"
#include "app/SceneLoading.h"
#include "app/SceneSplash.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/ToggleButton.h"
#include "games/GameRandom.h"
#include "games/SceneGameTebakGambar.h"
#include "games/ScenePilihPermainan.h"
#include "games/SceneResult.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"
#include "learning/SceneBelajar.h"
#include "learning/ScenePilihBenua.h"
#include "menus/SceneBye.h"
#include "menus/SceneMenu.h"
#include "menus/ScenePersetujuan.h"
#include "menus/SceneSettings.h"
#include "services/PictureLanguage.h"

namespace {

// Every picture file of a tree, shown or not (a hidden button is still the screen's).
void collect(const eng::Node* n, std::set<std::string>& out) {
    if (auto* s = dynamic_cast<const eng::Sprite*>(n); s && !s->file().empty()) out.insert(s->file());
    for (const eng::Node* c : n->children()) collect(c, out);
}

std::set<std::string> englishList() {
    std::set<std::string> out;
    std::ifstream in(std::string(buildpaths::assetDir) + "/" + PictureLanguage::kEnglishList);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out.insert(line);
    return out;
}

struct Screen {
    const char* name;
    std::function<eng::Node*(SceneHarness&)> open;
    // Pictures with words the screen shows (names in the graphics folder), written out here.
    std::vector<std::string> worded;
};

// Every label of a tree, shown or not.
void labels(eng::Node* n, std::vector<eng::Label*>& out) {
    if (auto* l = dynamic_cast<eng::Label*>(n)) out.push_back(l);
    for (eng::Node* c : n->children()) labels(c, out);
}

// The learning scene of a region showing country n in view 1, or in the grid with country n's
// name popped up.
eng::Node* learning(SceneHarness& h, int benua, int bagian, int n, bool grid) {
    CustomVar::stateBenua = benua;
    CustomVar::stateBagian = bagian;
    CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(benua, bagian);
    auto* s = h.start<SceneBelajar>(&SceneBelajar::scene);
    h.until(2.1);
    if (grid) {
        s->toggleMode->activate();
        h.advance(1.7);
        h.tap(SceneBelajar::gridCell(n));
        h.advance(0.6);  // the pop-up at full size
    } else {
        for (int i = 1; i < n; ++i) s->buttonNext->activate();
        h.advance(0.5);
    }
    return s;
}

eng::Node* regionView(SceneHarness& h, int benua) {
    CustomVar::bAni = false;
    auto* s = h.start<ScenePilihBenua>(&ScenePilihBenua::scene);
    h.until(1.6);
    eng::ImageButton* b[] = {s->buttonBenuaAustralia, s->buttonBenuaAmerika, s->buttonBenuaAsia,
                             s->buttonBenuaAfrika, s->buttonBenuaEropa};
    b[benua - 1]->activate();
    h.advance(1.4);
    return s;
}

// A scene run until `seconds` after its start.
template <class T>
eng::Node* settled(SceneHarness& h, eng::Scene* (*factory)(), double seconds) {
    CustomVar::bAni = false;
    auto* s = h.start<T>(factory);
    h.until(seconds);
    return s;
}

// A game past its start picture, its first question or board shown.
template <class T>
eng::Node* playing(SceneHarness& h, eng::Scene* (*factory)()) {
    eng::Node* s = settled<T>(h, factory, 1.5);
    h.tap(512, 384);
    h.advance(4.0);
    return s;
}

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"loading",
         [](SceneHarness& h) { return settled<SceneLoading>(h, &SceneLoading::scene, 0.5); },
         {"TitleKipraBendera.png"}},
        {"menu",
         [](SceneHarness& h) {
             eng::Node* s = settled<SceneMenu>(h, &SceneMenu::scene, 4.0);
             h.backKey();  // the exit panel
             h.advance(1.0);
             return s;
         },
         {"TitleKipraBendera.png", "ButtonBelajar1.png", "ButtonBermain1.png", "TextKirimReview.png",
          "ButtonNantiSaja1.png"}},
        {"continent chooser",
         [](SceneHarness& h) { return settled<ScenePilihBenua>(h, &ScenePilihBenua::scene, 1.6); },
         {"TitlePilihBenua.png", "ButtonBenuaAmerika1.png", "ButtonBenuaAfrika1.png",
          "ButtonBenuaEropa1.png"}},
        {"regions of America",
         [](SceneHarness& h) { return regionView(h, 2); },
         {"TitleBenua2.png", "ButtonAmerika1.png", "ButtonAmerika2.png", "ButtonAmerika3.png"}},
        {"regions of Asia",
         [](SceneHarness& h) { return regionView(h, 3); },
         {"ButtonAsia1.png", "ButtonAsia2.png", "ButtonAsia3.png", "ButtonAsia4.png", "ButtonAsia5.png"}},
        {"regions of Africa",
         [](SceneHarness& h) { return regionView(h, 4); },
         {"TitleBenua4.png", "ButtonAfrika1.png", "ButtonAfrika2.png", "ButtonAfrika3.png",
          "ButtonAfrika4.png", "ButtonAfrika5.png"}},
        {"regions of Europe",
         [](SceneHarness& h) { return regionView(h, 5); },
         {"TitleBenua5.png", "ButtonEropa1.png", "ButtonEropa2.png", "ButtonEropa3.png", "ButtonEropa4.png",
          "ButtonEropa5.png"}},
        {"game chooser",
         [](SceneHarness& h) { return settled<ScenePilihPermainan>(h, &ScenePilihPermainan::scene, 2.0); },
         {"TitlePilihPermainan.png", "ButtonTebakCepat1.png", "ButtonTebakGambar1.png"}},
        {"parental gate",
         [](SceneHarness& h) { return settled<ScenePersetujuan>(h, &ScenePersetujuan::scene, 2.0); },
         {"TitleKhususOrtu.png", "ButtonOpen1.png"}},
        {"settings",
         [](SceneHarness& h) { return settled<SceneSettings>(h, &SceneSettings::scene, 2.0); },
         {"TitleSettings.png", "PanelSettings.png"}},
        {"splash", [](SceneHarness& h) { return settled<SceneSplash>(h, &SceneSplash::scene, 5.0); }, {}},
        // the longest names of the catalogue in both languages
        {"learning, Saint Vincent", [](SceneHarness& h) { return learning(h, 2, 2, 17, false); }, {}},
        {"learning, Congo", [](SceneHarness& h) { return learning(h, 4, 2, 6, false); }, {}},
        {"grid pop-up, Saint Vincent", [](SceneHarness& h) { return learning(h, 2, 2, 17, true); }, {}},
        {"grid pop-up, Congo", [](SceneHarness& h) { return learning(h, 4, 2, 6, true); }, {}},
        {"quiz", [](SceneHarness& h) { return playing<SceneTebakCepat>(h, &SceneTebakCepat::scene); }, {}},
        {"memory game",
         [](SceneHarness& h) { return playing<SceneGameTebakGambar>(h, &SceneGameTebakGambar::scene); },
         {}},
        {"result",
         [](SceneHarness& h) {
             GlobalVar::resultsGame = 2;
             GlobalVar::resultsScore = 250;
             GlobalVar::resultsStar = 3;
             return settled<SceneResult>(h, &SceneResult::scene, 4.0);
         },
         {}},
        {"farewell", [](SceneHarness& h) { return settled<SceneBye>(h, &SceneBye::scene, 1.0); }, {}},
    };
    return all;
}

// A screen in English shows the English form of each of its pictures with words and never the
// Indonesian one of any picture that has an English form; in Indonesian no picture comes from a
// language folder.
TEST(LanguageScreens, PicturesWithWordsFollowTheLanguageOnEveryScreen) {
    const std::set<std::string> listed = englishList();
    ASSERT_GE(listed.size(), 30u);
    for (const Screen& screen : screens()) {
        for (int language : {0, 1}) {
            SceneHarness h("language");
            GlobalVar::language = language;
            std::set<std::string> files;
            collect(screen.open(h), files);
            const std::string what =
                std::string(screen.name) + (language == 1 ? " in English" : " in Indonesian");
            for (const std::string& name : screen.worded) {
                const std::string own = "gfx/" + name;
                EXPECT_EQ(files.count(language == 1 ? PictureLanguage::languagePath(own, "en") : own), 1u)
                    << what << ": " << name;
            }
            for (const std::string& f : files) {
                if (language == 1)
                    EXPECT_EQ(listed.count(f), 0u) << what << " shows the Indonesian " << f;
                else
                    EXPECT_EQ(f.find("/en/"), std::string::npos) << what << " shows " << f;
            }
        }
    }
}

// Every label of every screen in both languages: a boxed one lays its text out inside its box
// (shrunk to fit where it must); one without a box is no wider than the picture it sits on. (The
// splash's empty status line shows only while an archive unpacks, which this game never starts.)
TEST(LanguageScreens, EveryLabelFitsItsBoxInBothLanguages) {
    int boxed = 0, onPictures = 0;
    for (const Screen& screen : screens()) {
        for (int language : {0, 1}) {
            SceneHarness h("language");
            GlobalVar::language = language;
            GameRandom::reset();
            std::vector<eng::Label*> all;
            labels(screen.open(h), all);
            const std::string what =
                std::string(screen.name) + (language == 1 ? " in English" : " in Indonesian");
            for (eng::Label* l : all) {
                const eng::Size box = l->dimensions();
                if (box.width > 0 || box.height > 0) {
                    ++boxed;
                    EXPECT_FALSE(l->overflowsBox())
                        << what << ": \"" << l->text() << "\" is " << l->textSize().width << " x "
                        << l->textSize().height << " at " << l->shownFontSize() << " in " << box.width
                        << " x " << box.height;
                } else if (const eng::Node* under = l->parent(); under && under->contentSize().width > 0 &&
                                                                 dynamic_cast<const eng::Sprite*>(under)) {
                    ++onPictures;
                    EXPECT_LE(l->textSize().width * l->scaleX(), under->contentSize().width)
                        << what << ": \"" << l->text() << "\" on a picture " << under->contentSize().width
                        << " wide";
                } else if (!l->text().empty()) {
                    ADD_FAILURE() << what << ": \"" << l->text() << "\" has no box to fit";
                }
            }
        }
    }
    EXPECT_GT(boxed, 20);
    EXPECT_GT(onPictures, 5);
}

}  // namespace

/*
 * Builds the continent and region chooser on one layer and switches between its two views by
 * scaling and turning nodes that all exist from init. A continent button leads through chooseBenua
 * to setViewKawasan; a touched region stores its number in CustomVar and runs aniTouchBegan,
 * playClosing and afterClosing, which replaces the scene. CustomVar::stateBenua carries the open
 * continent between these steps and must be set before setViewKawasan reads it. The frozen flag
 * refuses choices while a switch is animating, and a timer set at the start of each switch clears
 * it.
 */
#include "learning/ScenePilihBenua.h"

#include <algorithm>
#include <string>

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "learning/CountryCatalogue.h"
#include "learning/CustomVar.h"
#include "learning/SceneBelajar.h"
#include "menus/SceneMenu.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

namespace {

void play(const std::string& sound) {
    NuvikAudio::playEffect(sound, NuvikAudio::_effectVol, false, false);
}

// A picture the resource helpers cannot make is logged there; an empty sprite keeps the scene's
// layout whole without it.
eng::Sprite* sprite(const std::string& name) {
    eng::Sprite* s = NuvikRes::createSprite(name, false);
    return s ? s : eng::Sprite::create();
}

// The fallback button keeps the callback, and like the sprite fallback it spares init a null check
// before each setPosition.
eng::ImageButton* button(const std::string& name, NuvikRes::ButtonCallback cb) {
    eng::ImageButton* b = NuvikRes::createButton(name, cb, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create(), nullptr, nullptr, cb);
}

// The pictures the chooser shows in its first frame (the menu's move-in-left shows it whole at
// once); the continents' and regions' buttons come from the catalogue.
constexpr const char* kBackdrop = "BackdropPilihBenua.png";
constexpr const char* kStroke = "StrokePutih.png";
constexpr const char* kTitle = "TitlePilihBenua.png";
// First picture of titleBenua only; setViewKawasan loads the chosen continent's title into the
// same sprite.
constexpr const char* kTitleBenua = "TitleBenua1.png";
constexpr const char* kButtonBack = "ButtonBack1.png";

// Waits, then grows a node to full size with a slight overshoot. The target scale is absolute, so
// it suits any node parked at scale 0.
eng::Action* pop(float delay) {
    return eng::Sequence::create(
        {eng::Delay::create(delay), eng::Ease::backOut(eng::ScaleTo::create(0.35f, 1.0f))});
}

// Counterpart of pop: the node ends at scale 0 but stays in the layer, ready to be popped up
// again.
eng::Action* shrink(float delay, float duration) {
    return eng::Sequence::create(
        {eng::Delay::create(delay), eng::Ease::backIn(eng::ScaleTo::create(duration, 0.0f))});
}

}  // namespace

eng::Scene* ScenePilihBenua::scene() {
    return SceneFramework::wrap<ScenePilihBenua>();
}

// Collects the fixed pictures and those of every continent and region button, because init creates
// all those sprites at once, including the regions that start at scale 0.
void ScenePilihBenua::preparePictures() {
    std::vector<std::string> names = {kBackdrop, kStroke, kTitle, kTitleBenua, kButtonBack};
    for (int benua = 1; benua <= CountryCatalogue::kJumlahBenua; ++benua) {
        names.push_back(CountryCatalogue::gambarTombolBenua(benua));
        for (int i = 0; i < jumlahKawasan(benua); ++i)
            names.push_back(CountryCatalogue::gambarTombolBagian(benua, i + 1));
    }
    NuvikRes::preparePictures(names);
}

int ScenePilihBenua::jumlahKawasan(int benua) {
    return CountryCatalogue::jumlahBagian(benua);
}

// The arrays differ in length (2, 3, 5, 5 and 5), and the returned pointer does not carry it.
// Callers bound their loops with jumlahKawasan for the same continent number.
eng::Sprite** ScenePilihBenua::kawasanOf(int benua) {
    switch (benua) {
        case 1:
            return kawasanAustralia;
        case 2:
            return kawasanAmerika;
        case 3:
            return kawasanAsia;
        case 4:
            return kawasanAfrika;
        case 5:
            return kawasanEropa;
        default:
            return nullptr;
    }
}

eng::Node* ScenePilihBenua::firstFocus() {
    // The continents, or the first region of the continent whose regions are up.
    if (viewMode == 1)
        if (eng::Sprite** kawasan = kawasanOf(CustomVar::stateBenua)) return kawasan[0];
    // Also the answer in the region view if stateBenua names no continent, so the result is a real
    // button once init has run.
    return buttonBenuaEropa;
}

bool ScenePilihBenua::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("ScenePilihBenua");
    frozen = false;
    nextScene = 0;
    viewMode = 0;
    delayKawasan = 0;

    // Three layouts: two regions side by side, three in a row, and for the five-region continents
    // two above (y 483) and three below (y about 277).
    posAustralia[0] = {370, 389};
    posAustralia[1] = {700, 389};
    posAmerika[0] = {271, 397};
    posAmerika[1] = {520, 397};
    posAmerika[2] = {769, 397};
    posKawasan[0] = {355, 483};
    posKawasan[1] = {689, 483};
    posKawasan[2] = {189, 276};
    posKawasan[3] = {518, 277};
    posKawasan[4] = {844, 278};

    backdrop = sprite(kBackdrop);
    stroke = sprite(kStroke);
    title = sprite(kTitle);
    titleBenua = sprite(kTitleBenua);
    backdrop->setPosition(512, 384);
    stroke->setPosition(502, 388);
    title->setAnchor({0.5f, 0});
    title->setPosition(515, 615);
    titleBenua->setAnchor({0.5f, 0});
    titleBenua->setPosition(515, 615);
    // Edge-on: the continent's title waits invisible until the region view turns it flat.
    titleBenua->setRotationSkewX(90);
    addChild(backdrop, 0);
    addChild(stroke, 0);
    addChild(title, 0);
    addChild(titleBenua, 0);

    buttonBack = button(kButtonBack, [this](eng::Node* s) { ButtonBackCallback(s); });
    buttonBenuaAustralia = button(CountryCatalogue::gambarTombolBenua(1),
                                  [this](eng::Node* s) { ButtonBenuaAustraliaCallback(s); });
    buttonBenuaEropa =
        button(CountryCatalogue::gambarTombolBenua(5), [this](eng::Node* s) { ButtonBenuaEropaCallback(s); });
    buttonBenuaAfrika = button(CountryCatalogue::gambarTombolBenua(4),
                               [this](eng::Node* s) { ButtonBenuaAfrikaCallback(s); });
    buttonBenuaAmerika = button(CountryCatalogue::gambarTombolBenua(2),
                                [this](eng::Node* s) { ButtonBenuaAmerikaCallback(s); });
    buttonBenuaAsia =
        button(CountryCatalogue::gambarTombolBenua(3), [this](eng::Node* s) { ButtonBenuaAsiaCallback(s); });
    buttonBack->setPosition(70, 700);
    buttonBenuaAustralia->setPosition(526, 231);
    buttonBenuaEropa->setPosition(169, 536);
    buttonBenuaAfrika->setPosition(151, 358);
    buttonBenuaAmerika->setPosition(763, 392);
    buttonBenuaAsia->setPosition(373, 456);
    buttonBack->setFocusNeverFirst(true);
    menu = eng::ButtonGroup::create({buttonBack, buttonBenuaAustralia, buttonBenuaEropa, buttonBenuaAfrika,
                                     buttonBenuaAmerika, buttonBenuaAsia});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    // Regions of all continents are created now and parked at scale 0, so a later switch needs
    // only actions. The catalogue's counts must fit the arrays: at most 2 for continent 1, 3 for
    // continent 2 and 5 for the rest, since both kawasan[i] and pos[i] are indexed by them.
    for (int benua = 1; benua <= CountryCatalogue::kJumlahBenua; ++benua) {
        eng::Sprite** kawasan = kawasanOf(benua);
        const eng::Vec2* pos = benua == 1 ? posAustralia : benua == 2 ? posAmerika : posKawasan;
        for (int i = 0; i < jumlahKawasan(benua); ++i) {
            kawasan[i] = sprite(CountryCatalogue::gambarTombolBagian(benua, i + 1));
            kawasan[i]->setPosition(pos[i]);
            kawasan[i]->setScale(0);
            // Regions are plain sprites outside the button group, so they are marked as focus
            // targets one by one, and their taps are handled in touchBegan.
            kawasan[i]->setFocusTarget(true);
            addChild(kawasan[i], 3);
        }
    }

    SceneFramework::listen(this);
    // Has to come after all nodes exist, since it scales and fades the buttons and may go straight
    // to the region view.
    playOpening();
    return true;
}

// Two ways in: the region view when bAni is set, otherwise the continents fading in. Both start
// frozen; the first is released by the timer in setViewKawasan, the second by afterOpening.
void ScenePilihBenua::playOpening() {
    frozen = true;
    NuvikAds::showInterstitial(false);
    buttonBack->setScale(0);
    buttonBack->runAction(eng::Sequence::create(
        {eng::Delay::create(1.0f), eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))}));

    if (CustomVar::bAni) {
        // Back from the flag-learning scene: straight into the region view of the same continent.
        CustomVar::bAni = false;
        // Hidden at once, so the shrink actions that setViewKawasan starts run from 0 to 0 and the
        // continents do not flash up.
        for (eng::Node* b :
             {buttonBenuaAustralia, buttonBenuaEropa, buttonBenuaAfrika, buttonBenuaAmerika, buttonBenuaAsia})
            b->setScale(0);
        // Each region adds 0.15 before it is used, so starting at -0.15 gives delays of 0, 0.15,
        // 0.30 and so on: the first region pops up without waiting.
        delayKawasan = -0.15f;
        NuvikAudio::stopAllEffects();
        setViewKawasan();
        stroke->setScale(0);
        play(CountryCatalogue::suaraBenua(CustomVar::stateBenua));
        eng::Sprite** kawasan = kawasanOf(CustomVar::stateBenua);
        // jumlahBagian is set outside this class, so it is capped at the continent's own count to
        // stay inside the array. An unknown continent shows no regions.
        const int shown =
            kawasan ? std::min(CustomVar::jumlahBagian, jumlahKawasan(CustomVar::stateBenua)) : 0;
        for (int i = 0; i < shown; ++i) {
            delayKawasan += 0.15f;
            kawasan[i]->runAction(pop(delayKawasan));
        }
        return;
    }

    play("sfx/title_pilih_benua");
    struct Fade {
        eng::Node* button;
        float delay;
    };
    // The continents appear one after another. The last starts at 0.9 s and takes 0.5 s, so it is
    // done at 1.4 s, just before input opens at 1.5 s.
    for (Fade f : {Fade{buttonBenuaEropa, 0.5f}, Fade{buttonBenuaAfrika, 0.6f}, Fade{buttonBenuaAsia, 0.7f},
                   Fade{buttonBenuaAustralia, 0.8f}, Fade{buttonBenuaAmerika, 0.9f}}) {
        f.button->setOpacity(0);
        f.button->runAction(eng::Sequence::create({eng::Delay::create(f.delay), eng::FadeIn::create(0.5f)}));
    }
    SceneFramework::after(this, 1.5f, [this] { afterOpening(); });
}

void ScenePilihBenua::afterOpening() {
    frozen = false;
}

void ScenePilihBenua::unfreeze() {
    frozen = false;
}

// Switches to the regions of CustomVar::stateBenua, but leaves popping up the region sprites to
// the caller. The caller must also have set frozen, as this method only schedules its release.
void ScenePilihBenua::setViewKawasan() {
    viewMode = 1;
    NuvikRes::initSprite(titleBenua, CountryCatalogue::gambarJudulBenua(CustomVar::stateBenua), true);
    title->setAnchor({0.5f, 0});
    titleBenua->setAnchor({0.5f, 0});
    // The old title turns edge-on in 0.25 s while the continent's title swings from edge-on to
    // flat over a full second, so they seem to be two sides of one sign.
    title->runAction(eng::Ease::sineIn(eng::RotateTo::create(0.25f, -90, 0)));
    titleBenua->runAction(eng::Ease::backOut(eng::RotateTo::create(1.0f, 0)));

    stroke->runAction(shrink(0.5f, 0.35f));
    buttonBenuaAfrika->runAction(shrink(0.05f, 0.35f));
    buttonBenuaAmerika->runAction(shrink(0.1f, 0.35f));
    buttonBenuaAsia->runAction(shrink(0.15f, 0.35f));
    buttonBenuaAustralia->runAction(shrink(0.2f, 0.35f));
    buttonBenuaEropa->runAction(shrink(0.25f, 0.35f));
    // Outlasts the slowest case: the fifth region after a continent press waits 5 x 0.15 = 0.75 s
    // and grows for 0.35 s, finishing at 1.10 s.
    SceneFramework::after(this, 1.25f, [this] { unfreeze(); });
}

// The way back from setViewKawasan. Unlike that method it sets frozen itself and also handles the
// regions.
void ScenePilihBenua::setViewBenua() {
    viewMode = 0;
    frozen = true;
    delayKawasan = 0;
    play("sfx/title_pilih_benua");
    title->setAnchor({0.5f, 0});
    titleBenua->setAnchor({0.5f, 0});
    title->runAction(eng::Ease::backOut(eng::RotateTo::create(1.0f, 0)));
    titleBenua->runAction(eng::Ease::sineIn(eng::RotateTo::create(0.25f, 90, 0)));

    stroke->runAction(pop(0.0f));
    buttonBenuaAfrika->runAction(pop(0.05f));
    buttonBenuaAmerika->runAction(pop(0.1f));
    buttonBenuaAsia->runAction(pop(0.15f));
    buttonBenuaAustralia->runAction(pop(0.2f));
    buttonBenuaEropa->runAction(pop(0.25f));

    // stateBenua still names the continent being left, so just its regions need shrinking. With
    // five of them the last waits 0.5 s and shrinks for 0.25 s, well inside the 1.25 s freeze.
    if (eng::Sprite** kawasan = kawasanOf(CustomVar::stateBenua)) {
        for (int i = 0; i < jumlahKawasan(CustomVar::stateBenua); ++i) {
            delayKawasan += 0.1f;
            kawasan[i]->runAction(shrink(delayKawasan, 0.25f));
        }
    }
    SceneFramework::after(this, 1.25f, [this] { unfreeze(); });
}

// Shared by the five continent buttons, with benua from 1 to 5. A second press during the switch
// is dropped by the frozen check, so two continents cannot open over each other.
void ScenePilihBenua::chooseBenua(int benua) {
    if (frozen) return;
    frozen = true;
    NuvikAudio::stopAllEffects();
    play("sfx/touch");
    // Must precede setViewKawasan, which picks the title picture from it.
    CustomVar::stateBenua = benua;
    setViewKawasan();
    play(CountryCatalogue::suaraBenua(benua));
    eng::Sprite** kawasan = kawasanOf(benua);
    for (int i = 0; i < jumlahKawasan(benua); ++i) {
        // Counts up from 0 here, so the first region waits 0.15 s and lets the continents start
        // shrinking. This relies on ButtonBackCallback having reset the sum after an earlier visit
        // to the regions.
        delayKawasan += 0.15f;
        kawasan[i]->runAction(pop(delayKawasan));
    }
}

void ScenePilihBenua::ButtonBenuaAustraliaCallback(eng::Node*) {
    chooseBenua(1);
}
void ScenePilihBenua::ButtonBenuaAmerikaCallback(eng::Node*) {
    chooseBenua(2);
}
void ScenePilihBenua::ButtonBenuaAsiaCallback(eng::Node*) {
    chooseBenua(3);
}
void ScenePilihBenua::ButtonBenuaAfrikaCallback(eng::Node*) {
    chooseBenua(4);
}
void ScenePilihBenua::ButtonBenuaEropaCallback(eng::Node*) {
    chooseBenua(5);
}

// One step back: from the continents to the menu, from the regions to the continents. Running
// effects are cut even when the press is then refused because of frozen.
void ScenePilihBenua::ButtonBackCallback(eng::Node*) {
    NuvikAudio::stopAllEffects();
    if (viewMode == 0) {
        // Leaving for the menu is allowed even while the opening still runs.
        SceneFramework::navigate(this, 0);
        return;
    }
    if (frozen) return;
    setViewBenua();
    // setViewBenua leaves its own shrink delays summed here, 0.5 after five regions. Without the
    // reset the next continent's regions would pop up that much later.
    delayKawasan = 0;
    play("sfx/touch");
}

void ScenePilihBenua::keyReleased(int keyCode) {
    // Goes through the button's callback, so key and button follow the same rules.
    if (SceneFramework::isBackKey(keyCode)) ButtonBackCallback(buttonBack);
}

// Finds the touched region by testing the sprites of every continent without asking viewMode. It
// relies on regions out of view being at scale 0, where they cover no area to hit.
bool ScenePilihBenua::touchBegan(eng::Touch& touch) {
    if (frozen) return false;
    for (int benua = 1; benua <= CountryCatalogue::kJumlahBenua; ++benua) {
        eng::Sprite** kawasan = kawasanOf(benua);
        for (int i = 0; i < jumlahKawasan(benua); ++i) {
            if (!kawasan[i]->worldBoundingBox().contains(touch.location)) continue;
            // Region numbers count from 1 while the array counts from 0: the third region of Asia
            // has i = 2 and stores stateBagian 3. stateBenua is not written here, as it was set
            // when the region view opened.
            CustomVar::stateBagian = i + 1;
            CustomVar::jumlahNegara = CountryCatalogue::jumlahNegara(benua, i + 1);
            kawasan[i]->runAction(eng::Call::create([this](eng::Node* n) { aniTouchBegan(n); }));
            return true;
        }
    }
    return true;
}

void ScenePilihBenua::touchMoved(eng::Touch&) {}
void ScenePilihBenua::touchEnded(eng::Touch&) {}

// Freezes input first, so a second tap cannot start another closing. The region dips to 0.85 and
// springs back, and the scene closes after 0.1 + 0.25 + 0.1 = 0.45 s.
void ScenePilihBenua::aniTouchBegan(eng::Node* node) {
    frozen = true;
    NuvikAudio::stopAllEffects();
    play("sfx/touch");
    nextScene = 1;
    node->runAction(eng::Sequence::create({
        eng::Ease::backIn(eng::ScaleTo::create(0.1f, 0.85f)),
        eng::Delay::create(0.25f),
        eng::Ease::backOut(eng::ScaleTo::create(0.1f, 1.0f)),
        eng::Call::create([this](eng::Node*) { playClosing(); }),
    }));
}

// There is no closing animation of its own; the transition chosen in afterClosing does that work.
void ScenePilihBenua::playClosing() {
    frozen = true;
    afterClosing();
}

// nextScene decides the target: 1, set by a touched region, opens the flags with the game theme in
// place of the current music. Any other value returns to the menu and leaves the music alone.
void ScenePilihBenua::afterClosing() {
    GlobalVar::layerCleanup(this);
    NuvikAudio::stopAllEffects();
    if (nextScene == 1) {
        NuvikAudio::stopBackgroundMusic();
        NuvikAudio::playGameTheme();
        eng::Director::replaceScene(SceneBelajar::scene(), eng::Transition::moveInTop(0.5f));
    } else {
        eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::slideInRight(0.5f));
    }
}

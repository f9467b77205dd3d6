/*
 * Builds the game chooser and carries the child on to the choice. init lays out the picture, title
 * and three buttons, then playOpening slides and pops them in. A button or the back key hands a
 * destination number to SceneFramework::navigate; afterClosing reads the same numbering from
 * nextScene and swaps the scene. playClosing has no animation of its own and goes straight on to
 * that swap.
 */
#include "games/ScenePilihPermainan.h"

#include "advertising/NuvikAds.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "games/GameNodes.h"
#include "games/SceneGameTebakGambar.h"
#include "games/SceneTebakCepat.h"
#include "learning/CustomVar.h"
#include "menus/SceneMenu.h"
#include "services/NuvikAudio.h"

eng::Scene* ScenePilihPermainan::scene() {
    return SceneFramework::wrap<ScenePilihPermainan>();
}

eng::Node* ScenePilihPermainan::firstFocus() {
    return buttonTebakCepat;
}

// playOpening comes last because it moves and scales nodes that must already exist.
bool ScenePilihPermainan::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("ScenePilihPermainan");
    frozen = false;
    nextScene = 0;

    backdrop = GameNodes::sprite("BackdropPilihPermainan.png");
    title = GameNodes::sprite("TitlePilihPermainan.png");
    backdrop->setPosition(512, 384);
    title->setPosition(513, 649);
    addChild(backdrop);
    addChild(title);

    buttonBack = GameNodes::button("ButtonBack1.png", [this](eng::Node* s) { ButtonBackCallback(s); });
    buttonTebakCepat =
        GameNodes::button("ButtonTebakCepat1.png", [this](eng::Node* s) { ButtonTebakCepatCallback(s); });
    buttonTebakGambar =
        GameNodes::button("ButtonTebakGambar1.png", [this](eng::Node* s) { ButtonTebakGambarCallback(s); });
    buttonBack->setPosition(70, 700);
    buttonTebakCepat->setPosition(300, 393);
    buttonTebakGambar->setPosition(750, 393);
    buttonBack->setFocusNeverFirst(true);
    menu = eng::ButtonGroup::create({buttonBack, buttonTebakCepat, buttonTebakGambar});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    playOpening();
    return true;
}

bool ScenePilihPermainan::touchBegan(eng::Touch&) {
    return true;
}
void ScenePilihPermainan::touchMoved(eng::Touch&) {}
void ScenePilihPermainan::touchEnded(eng::Touch&) {}

void ScenePilihPermainan::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonBackCallback(buttonBack);
}

void ScenePilihPermainan::playOpening() {
    NuvikAds::showInterstitial(false);
    frozen = true;
    GameNodes::play("sfx/title_pilih_bermain");
    struct Pop {
        eng::Node* button;
        float delay;
    };
    // The last button starts at 0.8 s and needs 0.5 s, so all three are at full size by 1.3 s,
    // before afterOpening at 1.5 s. Lengthen that wait if a delay here grows.
    for (Pop p : {Pop{buttonBack, 0.5f}, Pop{buttonTebakCepat, 0.7f}, Pop{buttonTebakGambar, 0.8f}}) {
        p.button->setScale(0);
        p.button->runAction(eng::Sequence::create(
            {eng::Delay::create(p.delay), eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))}));
    }
    // Starts 300 above the resting place and drops back to it. The target repeats the 513, 649
    // from init, so change both together.
    title->setPosition(513, 949);
    title->runAction(eng::Ease::backOut(eng::MoveTo::create(1.0f, {513, 649})));
    SceneFramework::after(this, 1.5f, [this] { afterOpening(); });
}

void ScenePilihPermainan::afterOpening() {
    frozen = false;
}

void ScenePilihPermainan::unfreeze() {
    frozen = false;
}

// Not gated by `frozen`: a child who knows the way may leave before the buttons have settled.
void ScenePilihPermainan::ButtonBackCallback(eng::Node*) {
    SceneFramework::navigate(this, 0);
}

void ScenePilihPermainan::ButtonTebakCepatCallback(eng::Node*) {
    SceneFramework::navigate(this, 1);
}

void ScenePilihPermainan::ButtonTebakGambarCallback(eng::Node*) {
    SceneFramework::navigate(this, 2);
}

void ScenePilihPermainan::playClosing() {
    frozen = true;
    afterClosing();
}

void ScenePilihPermainan::afterClosing() {
    // A quick choice can come before the 1.5 s opening wait has run out; this drops the pending
    // afterOpening.
    stopAllActions();
    NuvikAudio::stopAllEffects();
    // The games open without their entry animation when they come from here.
    CustomVar::bAni = false;
    // Only the games change the music; on the way to the main menu it is left alone.
    if (nextScene == 1 || nextScene == 2) {
        NuvikAudio::stopBackgroundMusic();
        NuvikAudio::playGameTheme();
        // Here 1 is the quick quiz and 2 the memory game, the reverse of the numbering in
        // SceneResult, so the codes cannot be carried from one scene to the other.
        eng::Scene* game = nextScene == 1 ? SceneTebakCepat::scene() : SceneGameTebakGambar::scene();
        eng::Director::replaceScene(game, eng::Transition::tilesTopRight(0.5f));
    } else if (nextScene == 0) {
        eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::slideInLeft(0.5f));
    }
}

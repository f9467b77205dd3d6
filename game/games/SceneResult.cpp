/*
 * Presents a finished game from three values in GlobalVar: which game, its score and its stars.
 * init places the parts raised, flattened or at zero scale, fillTexts fills in the numbers and
 * updates the stored best, and playOpening brings everything in on a fixed timetable that ends
 * with the voice and the buttons. The buttons and the back key pass a destination to
 * SceneFramework::navigate; playClosing animates only the way back into a game, and afterClosing
 * switches the scene by nextScene.
 */
#include "games/SceneResult.h"

#include <cstdio>
#include <string>

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/ParticleEmitter.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/SettingsStore.h"
#include "games/GameNodes.h"
#include "games/SceneGameTebakGambar.h"
#include "games/SceneTebakCepat.h"
#include "learning/CustomVar.h"
#include "menus/SceneMenu.h"
#include "services/NuvikAudio.h"

namespace {

// The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 16 bytes are
// enough.
std::string decimal(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

eng::Action* afterThen(float delay, eng::Action* then) {
    return eng::Sequence::create({eng::Delay::create(delay), then});
}

}  // namespace

eng::Scene* SceneResult::scene() {
    return SceneFramework::wrap<SceneResult>();
}

eng::Node* SceneResult::firstFocus() {
    return buttonRestart;  // play again
}

bool SceneResult::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneResult");
    frozen = false;
    nextScene = 0;

    dimCover = eng::ColorLayer::create({0, 0, 0, 255}, 1024, 768);
    dimCover->setPosition(0, 0);
    dimCover->setOpacity(0);
    backdrop = GameNodes::sprite("BackdropTepatCepat.png");
    backdrop->setPosition(512, 384);
    // Panel, score box and star bar wait 500 above their resting places for the MoveBy of -500 in
    // playOpening: 921 comes down to 421, 963 to 463 and 1165 to 665.
    panelExit = GameNodes::sprite("PanelExit.png");
    panelExit->setPosition(518, 921);
    gameIcon = eng::Sprite::create();
    gameIcon->setPosition(338, 459);
    gameIcon->setScale(0);
    starBar = GameNodes::sprite("Star0.png");
    starBar->setPosition(510, 1165);
    star1 = GameNodes::sprite("Star1.png");
    star1->setPosition(351, 650);
    star2 = GameNodes::sprite("Star2.png");
    star2->setPosition(511, 678);
    star3 = GameNodes::sprite("Star3.png");
    star3->setPosition(671, 648);
    for (eng::Sprite* s : {star1, star2, star3}) s->setScale(0);
    scoreBox = GameNodes::sprite("TextboxScore.png");
    scoreBox->setPosition(643, 963);
    labelScore = GameNodes::label("600", 40, 170, 57, true);
    labelScore->setPosition(722, 525);
    // Only the height is zero, so the label unfolds vertically when playOpening scales it to 1.
    labelScore->setScaleY(0);
    labelBest = GameNodes::label("600", 40, 170, 57, true);
    labelBest->setPosition(722, 400);
    labelBest->setScaleY(0);

    // The dim cover follows the backdrop and precedes the rest, so that it darkens the backdrop
    // alone. The list type is spelled out because the pointers are of different classes.
    for (eng::Node* n :
         std::initializer_list<eng::Node*>{backdrop, dimCover, panelExit, gameIcon, starBar, star1, star2,
                                           star3, scoreBox, labelScore, labelBest})
        addChild(n);

    buttonHome = GameNodes::button("ButtonHome1.png", [this](eng::Node* s) { ButtonHomeCallback(s); });
    buttonRestart =
        GameNodes::button("ButtonRestart1.png", [this](eng::Node* s) { ButtonRestartCallback(s); });
    buttonHome->setPosition(450, 285);
    buttonHome->setScale(0);
    buttonRestart->setPosition(580, 285);
    buttonRestart->setScale(0);
    menu = eng::ButtonGroup::create({buttonHome, buttonRestart});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    fillTexts();

    SceneFramework::listen(this);
    playOpening();
    return true;
}

// Reads the stored best for the label before a higher score overwrites it. With 80 stored and a
// score of 95 the label shows 80 and the entry becomes 95. A missing entry counts as 0, so a first
// score of 0 writes nothing.
void SceneResult::fillTexts() {
    const char* entry = nullptr;
    const char* icon = nullptr;
    if (GlobalVar::resultsGame == 1) {
        entry = "HighTebakGambar";
        icon = "gfx/ButtonTebakGambar2.png";
    } else if (GlobalVar::resultsGame == 2) {
        entry = "HighTebakCepat";
        icon = "gfx/ButtonTebakCepat2.png";
    }
    if (entry) {
        gameIcon->setFile(icon);
        // The best label shows the best as it stood before this game.
        labelBest->setText(decimal(eng::SettingsStore::getInt(entry, 0)));
        // Only a higher score is a new best; an equal one leaves the entry as it is.
        if (eng::SettingsStore::getInt(entry, 0) < GlobalVar::resultsScore)
            eng::SettingsStore::setInt(entry, GlobalVar::resultsScore);
    }
    labelScore->setText(decimal(GlobalVar::resultsScore));
}

bool SceneResult::touchBegan(eng::Touch&) {
    return true;
}
void SceneResult::touchMoved(eng::Touch&) {}
void SceneResult::touchEnded(eng::Touch&) {}

// The back key plays again, at any time, also during the opening.
void SceneResult::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonRestartCallback(buttonRestart);
}

// The star bar lands at 0.55 + 0.95 = 1.5 s, exactly when the first star starts to grow on it. The
// moves are relative and count on the start positions from init, so a second run would push the
// parts too low.
void SceneResult::playOpening() {
    frozen = true;
    panelExit->runAction(eng::Ease::backOut(eng::MoveBy::create(1.0f, {0, -500})));
    scoreBox->runAction(afterThen(0.25f, eng::Ease::backOut(eng::MoveBy::create(1.0f, {0, -500}))));
    starBar->runAction(afterThen(0.55f, eng::Ease::backOut(eng::MoveBy::create(0.95f, {0, -500}))));
    gameIcon->runAction(afterThen(1.15f, eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f))));
    labelBest->runAction(afterThen(1.1f, eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1.0f))));
    labelScore->runAction(afterThen(1.2f, eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1.0f))));
    dimCover->runAction(eng::FadeTo::create(0.75f, 175));

    struct Star {
        eng::Sprite* star;
        float at;
        void (SceneResult::*sound)();
    };
    // Filled from the sides inwards: left, right, then middle. The loop takes the first rows, so
    // two stars light star1 and star3, and star2 comes only with the full three.
    const Star all[3] = {{star1, 1.5f, &SceneResult::sStar1},
                         {star3, 2.25f, &SceneResult::sStar3},
                         {star2, 2.95f, &SceneResult::sStar2}};
    // When the result voice and the buttons come, by the number of stars.
    static constexpr float kVoiceAt[4] = {0.5f, 2.15f, 2.85f, 3.55f};
    const int stars = GlobalVar::resultsStar;
    if (stars < 0 || stars > 3) return;
    if (stars > 0) sApplause();
    for (int k = 0; k < stars; ++k) {
        // The call fires after this function has returned, so the lambda keeps its own copy of the
        // sound pointer and not a reference into the local table.
        const Star s = all[k];
        s.star->runAction(eng::Sequence::create({
            eng::Delay::create(s.at),
            eng::Call::create([this, sound = s.sound](eng::Node*) { (this->*sound)(); }),
            eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f)),
        }));
    }
    // The voice waits for the last star: the third starts at 2.95 s and is full at 3.45 s, the
    // voice follows at 3.55 s and the buttons at 3.8 s. Changing a star's time means changing its
    // entry in kVoiceAt too.
    runAction(eng::Sequence::create({
        eng::Delay::create(kVoiceAt[stars]),
        eng::Call::create([this](eng::Node*) { sResult(); }),
        eng::Delay::create(0.25f),
        eng::Call::create([this](eng::Node*) { showButton(); }),
        eng::Call::create([this](eng::Node*) { afterOpening(); }),
    }));
}

void SceneResult::afterOpening() {
    frozen = false;
}

void SceneResult::unfreeze() {
    frozen = false;
}

void SceneResult::showButton() {
    buttonHome->runAction(eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f)));
    buttonRestart->runAction(afterThen(0.25f, eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f))));
}

// Emits for one second with particles that live two, so the burst lasts about three. The stars are
// children of this layer like the emitter, so their position fits unchanged.
void SceneResult::burstAt(eng::Node* star) {
    eng::ParticleEmitter* burst = eng::ParticleEmitter::createFlower();
    if (eng::Texture* t = eng::TextureCache::load("gfx/Star3.png")) burst->setTexture(t);
    burst->setGravity({10, -50});
    burst->setSpeed(60);
    burst->setRadialAccel(20);
    burst->setDuration(1.0f);
    burst->setLife(2.0f);
    burst->setBlendAdditive(true);
    burst->setPosition(star->position());
    addChild(burst, 10);
}

void SceneResult::sStar1() {
    GameNodes::play("sfx/star1");
    burstAt(star1);
}
void SceneResult::sStar2() {
    GameNodes::play("sfx/star2");
    burstAt(star2);
}
void SceneResult::sStar3() {
    GameNodes::play("sfx/star3");
    burstAt(star3);
}

void SceneResult::sResult() {
    const int stars = GlobalVar::resultsStar;
    // The count is part of the sound name, for instance sfx/result2 for two stars; outside 0 to 3
    // nothing plays.
    if (stars >= 0 && stars <= 3) GameNodes::play("sfx/result" + decimal(stars));
}

void SceneResult::sApplause() {
    GameNodes::play("sfx/applause");
}

void SceneResult::ButtonHomeCallback(eng::Node*) {
    SceneFramework::navigate(this, 0);
}

void SceneResult::ButtonRestartCallback(eng::Node*) {
    // Works without translation because resultsGame and nextScene number the games alike here: 1
    // memory, 2 quick quiz.
    SceneFramework::navigate(this, GlobalVar::resultsGame);
}

// Needs nextScene set beforehand: home leaves at once, and only a restart lifts the parts away.
void SceneResult::playClosing() {
    frozen = true;
    if (nextScene == 0) {
        afterClosing();
        return;
    }
    auto up = [](float d) { return eng::Ease::backIn(eng::MoveBy::create(d, {0, 600})); };
    panelExit->runAction(up(1.15f));
    buttonHome->runAction(up(1.0f));
    buttonRestart->runAction(up(0.9f));
    gameIcon->runAction(up(0.75f));
    scoreBox->runAction(up(0.55f));
    for (eng::Node* n : {static_cast<eng::Node*>(starBar), static_cast<eng::Node*>(star1),
                         static_cast<eng::Node*>(star2), static_cast<eng::Node*>(star3)})
        n->runAction(up(0.85f));
    labelBest->runAction(eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1, 0)));
    labelScore->runAction(eng::Ease::bounceOut(eng::ScaleTo::create(0.5f, 1, 0)));
    // Just longer than the slowest move, the 1.15 s of the exit panel; raise it with that one, or
    // the scene changes while the panel still moves.
    SceneFramework::after(this, 1.16f, [this] { afterClosing(); });
}

void SceneResult::afterClosing() {
    // Drops what the opening still has pending on the layer, such as the voice and the buttons,
    // when the child leaves early.
    stopAllActions();
    NuvikAudio::stopAllEffects();
    NuvikAds::showInterstitial(true);
    if (nextScene == 0) {
        // The music stays: the games already went back to the main theme.
        eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::slideInLeft(0.5f));
    } else if (nextScene == 1 || nextScene == 2) {
        NuvikAudio::stopBackgroundMusic();
        // The game plays its entry animation when it comes from here.
        CustomVar::bAni = true;
        NuvikAudio::playGameTheme();
        eng::Scene* game = nextScene == 1 ? SceneGameTebakGambar::scene() : SceneTebakCepat::scene();
        eng::Director::replaceScene(game);
    }
}

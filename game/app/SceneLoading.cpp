/*
 * Runs as a timed chain that needs no input: init builds the pictures and starts playOpening,
 * which leads through afterOpening, the bar's fill and playClosing to afterClosing, where the menu
 * replaces this scene. The frozen flag is set during the opening and from the closing on, so
 * touches are claimed only while the bar fills.
 */
#include "app/SceneLoading.h"

#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "app/SceneMenuSeam.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"
#include "engine/core/actions/ProgressTo.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

eng::Scene* SceneLoading::scene() {
    return SceneFramework::wrap<SceneLoading>();
}

bool SceneLoading::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneLoading");
    frozen = false;
    nextScene = 0;

    backdrop = NuvikRes::createSprite("BackdropMenu.png", false);
    barFrame = NuvikRes::createSprite("LoadingBar1.png", false);
    eng::Sprite* barSprite = NuvikRes::createSprite("LoadingBar2.png", false);
    logo = NuvikRes::createSprite("LogoNuvik.png", false);
    title = NuvikRes::createSprite("TitleKipraBendera.png", false);
    // A picture that could not be made is already logged by the resource helpers; an empty
    // sprite keeps its place so the scene still runs its course.
    for (eng::Sprite** s : {&backdrop, &barFrame, &barSprite, &logo, &title})
        if (!*s) *s = eng::Sprite::create();

    // Made after the loop above, so the bar always receives a sprite. Midpoint x 0 with a change
    // rate of {1, 0} makes it grow horizontally from its left edge.
    loadingBar = eng::ProgressBar::create(barSprite);
    loadingBar->setType(eng::ProgressBar::Type::Bar);
    loadingBar->setMidpoint({0, 0});
    loadingBar->setChangeRate({1, 0});
    loadingBar->setPercentage(0);

    backdrop->setPosition(512, 384);
    barFrame->setPosition(512, 290);
    loadingBar->setPosition(501, 292);
    logo->setPosition(975, 725);
    title->setPosition(512, 630);
    addChild(backdrop, 0);
    addChild(barFrame, 0);
    addChild(loadingBar, 0);
    addChild(logo, 0);
    addChild(title, 0);

    menu = eng::ButtonGroup::create();
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    playOpening();
    return true;
}

// An accepted touch is swallowed by the listener, although the handlers below do nothing with it.
bool SceneLoading::touchBegan(eng::Touch&) {
    return !frozen;
}
void SceneLoading::touchMoved(eng::Touch&) {}
void SceneLoading::touchEnded(eng::Touch&) {}
void SceneLoading::keyReleased(int) {}

// The zero delay still goes through an action, so afterOpening runs when the scene's actions are
// stepped and not inside init.
void SceneLoading::playOpening() {
    frozen = true;
    SceneFramework::after(this, 0, [this] { afterOpening(); });
}

void SceneLoading::afterOpening() {
    frozen = false;
    loadingBar->runAction(eng::Sequence::create(
        {eng::ProgressTo::create(1.0f, 100), eng::Call::create([this](eng::Node*) { playClosing(); })}));
}

void SceneLoading::playClosing() {
    frozen = true;
    afterClosing();
}

// Stops the layer's own actions only; the sequence that led here runs on loadingBar. The value 0,
// set in init, is the one that leads to the menu.
void SceneLoading::afterClosing() {
    stopAllActions();
    NuvikAudio::stopAllEffects();
    if (nextScene == 0)
        eng::Director::replaceScene(SceneMenuSeam::makeSceneMenu(), eng::Transition::fade(0.5f));
}

void SceneLoading::unfreeze() {
    frozen = false;
}

#include "menus/SceneMenu.h"

#include <string>

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "app/ServiceLinks.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "engine/core/ToggleButton.h"
#include "engine/core/TouchListener.h"
#include "engine/platform/BuildSettings.h"
#include "learning/CustomVar.h"
#include "learning/ScenePilihBenua.h"
#include "menus/SceneMenuTargets.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

namespace {

// How far the exit panel's parts travel between their place above the screen and on it.
constexpr float kExitTravel = 650;

void sTouch() {
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
}

// The resource helpers log a picture they cannot make; an empty node keeps its place so the
// menu still runs its course without it.
eng::Sprite* sprite(const char* name) {
    eng::Sprite* s = NuvikRes::createSprite(name, false);
    return s ? s : eng::Sprite::create();
}

// The empty button still gets the callback, so the groups and animations below can use the result
// unchecked.
eng::ImageButton* button(const char* name, NuvikRes::ButtonCallback cb) {
    eng::ImageButton* b = NuvikRes::createButton(name, cb, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create(), nullptr, nullptr, cb);
}

// Takes no callback, because the toggle that holds the pair handles the tap.
eng::ImageButton* plainButton(const char* name) {
    eng::ImageButton* b = NuvikRes::createButton(name, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create());
}

// The small mark in a button's top-right corner, fully inside it.
void addBadge(eng::Node* target) {
    eng::Sprite* badge = NuvikRes::createSprite("internal/AdColor.png", true);
    if (!badge) return;
    badge->setScale(0.75f);
    const eng::Size big = target->contentSize();
    const eng::Size own = badge->contentSize();
    // The badge is drawn at 0.75, so half its drawn width is 0.375 of its own width. With a button
    // 200 wide and a badge 40 wide the offset is 100 - 15 = 85, which puts the badge's right edge
    // at 100, flush with the button's.
    GlobalVar::addChildFromParent(badge, target, big.width / 2 - 0.375f * own.width,
                                  big.height / 2 - 0.375f * own.height);
}

eng::Action* afterDelay(float delay, eng::TimedAction* a) {
    return eng::Sequence::create({eng::Delay::create(delay), a});
}

}  // namespace

eng::Scene* SceneMenu::scene() {
    return SceneFramework::wrap<SceneMenu>();
}

bool SceneMenu::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneMenu");
    NuvikAds::hideBanner();

    frozen = false;
    charaReady = true;
    titleReady = false;
    nextScene = 0;
    touchSuspended = false;
    exitClosing = false;

    backdrop = sprite("BackdropMenu.png");
    chara = sprite("CharaKipraBendera.png");
    title = sprite("TitleKipraBendera.png");
    backdrop->setPosition(512, 384);
    chara->setPosition(305, 294);
    title->setPosition(512, 630);
    addChild(backdrop, 0);
    addChild(chara, 0);
    addChild(title, 0);

    dimCover = eng::ColorLayer::create({0, 0, 0, 120}, 1024, 768);
    dimCover->setPosition(0, 0);
    dimCover->setOpacity(0);
    panelExit = sprite("PanelExit.png");
    textReview = sprite("TextKirimReview.png");
    exitTitle = sprite("TitleKipraBendera.png");
    panelExit->setPosition(512, 1034);
    textReview->setPosition(512, 1034);
    exitTitle->setPosition(512, 1250);
    addChild(dimCover, 3);
    shieldBehindExitPanel();
    addChild(panelExit, 3);
    addChild(textReview, 3);
    addChild(exitTitle, 3);

    buttonBelajar = button("ButtonBelajar1.png", [this](eng::Node* s) { ButtonBelajarCallback(s); });
    buttonBermain = button("ButtonBermain1.png", [this](eng::Node* s) { ButtonBermainCallback(s); });
    buttonSettings = button("ButtonSettings1.png", [this](eng::Node* s) { ButtonSettingsCallback(s); });
    buttonSticker = button("ButtonSticker1.png", [this](eng::Node* s) { ButtonStickerCallback(s); });
    buttonClose = button("ButtonClose1.png", [this](eng::Node* s) { ButtonCloseExitCallback(s); });
    buttonNantiSaja = button("ButtonNantiSaja1.png", [this](eng::Node* s) { ButtonNantiSajaCallback(s); });
    buttonReview = button("ButtonReview1.png", [this](eng::Node* s) { ButtonReviewCallback(s); });
    buttonBelajar->setPosition(565, 140);
    buttonBermain->setPosition(813, 140);
    buttonSettings->setPosition(869, 50);
    buttonSticker->setPosition(960, 705);
    buttonClose->setPosition(860, 1270);
    buttonNantiSaja->setPosition(399, 900);
    buttonReview->setPosition(625, 900);

    buttonMusic =
        eng::ToggleButton::create({plainButton("ButtonMusic1.png"), plainButton("ButtonMusic2.png")},
                                  [this](eng::Node* s) { ButtonMusicCallback(s); });
    buttonMusic->setPosition(969, 50);
    if (!NuvikAudio::isMusicEnabled()) buttonMusic->setSelectedIndex(1);

    addBadge(buttonSticker);
    addBadge(buttonReview);
    // A way out whose address this build lacks is not offered at all.
    ServiceLinks::showOnlyIf(buttonSticker, ServiceLinks::sticker());
    reviewOffered = ServiceLinks::rate();
    // Links out are reached only on purpose, never by a first key press.
    buttonSticker->setFocusNeverFirst(true);
    buttonReview->setFocusNeverFirst(true);

    // Anchored at their bottom edge, so the idle squash keeps them standing on the ground.
    buttonBelajar->setAnchor({0.5f, 0});
    buttonBermain->setAnchor({0.5f, 0});
    buttonBelajar->setScaleY(0);
    buttonBermain->setScaleY(0);

    menu =
        eng::ButtonGroup::create({buttonBelajar, buttonBermain, buttonSettings, buttonMusic, buttonSticker});
    menu->setPosition(0, 0);
    addChild(menu, 1);
    exitMenu = eng::ButtonGroup::create({buttonClose, buttonNantiSaja, buttonReview});
    exitMenu->setPosition(0, 0);
    addChild(exitMenu, 3);
    showExitPanelParts(false);

    // The title drifts for ever; the four moves add up to nothing, so it never wanders off.
    title->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::MoveBy::create(1.75f, {50, 0}),
        eng::MoveBy::create(1.5f, {20, -30}),
        eng::Ease::bounceOut(eng::MoveBy::create(2.75f, {-100, 0})),
        eng::MoveBy::create(1.55f, {30, 30}),
    })));

    SceneFramework::listen(this);
    if (SceneMenuTargets::sidePanel) SceneMenuTargets::sidePanel(this);
    playOpening();
    return true;
}

eng::Node* SceneMenu::firstFocus() {
    // While the exit panel is up its own way back to the game comes first.
    return menu->isEnabled() ? static_cast<eng::Node*>(buttonBelajar) : static_cast<eng::Node*>(buttonClose);
}

// Three movements run side by side on the title: the drift from init, the fly-in, and the growth
// that ends in aniTitle at 0.5 s. The big buttons stand at 1.3 s and 1.45 s, before afterOpening
// at 1.5 s, and start to breathe as soon as they are up.
void SceneMenu::playOpening() {
    frozen = true;
    title->setScale(0);
    title->runAction(eng::Sequence::create({eng::Delay::create(0.25f), eng::ScaleTo::create(0.25f, 1.0f),
                                            eng::Call::create([this](eng::Node*) { aniTitle(); })}));
    buttonMusic->setScale(0);
    buttonMusic->runAction(afterDelay(0.7f, eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))));
    buttonSettings->setScale(0);
    buttonSettings->runAction(afterDelay(0.6f, eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))));
    // The fly-in is a relative move so that it adds to the drift started at set-up: a move to
    // (512, 630) would overwrite the drift's first 1.5 s and leave the orbit 43 units left of it.
    title->setPosition(512, 1130);
    title->runAction(eng::Ease::backOut(eng::MoveBy::create(1.5f, {0, 630 - 1130})));
    buttonBelajar->runAction(eng::Sequence::create(
        {eng::Delay::create(0.8f), eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f, 0.75f)),
         eng::Call::create([this](eng::Node*) { aniBelajarIdle(); })}));
    buttonBermain->runAction(eng::Sequence::create(
        {eng::Delay::create(0.95f), eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f, 0.75f)),
         eng::Call::create([this](eng::Node*) { aniBermainIdle(); })}));
    SceneFramework::after(this, 1.5f, [this] { afterOpening(); });
}

void SceneMenu::afterOpening() {
    frozen = false;
    // The learn button brings the chooser in with a move that shows it whole in its first frame:
    // its pictures decode now, while the menu waits for a press.
    ScenePilihBenua::preparePictures();
}

void SceneMenu::unfreeze() {
    frozen = false;
}

namespace {
// Squash down slowly, rest, spring back up: the two big buttons breathe while the menu waits.
eng::Action* idleBreath() {
    // One round lasts 2 + 1 + 0.5 = 3.5 s and ends at height 0.75, where it began, so the repeat
    // shows no jump.
    return eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(2.0f, 1.0f, 0.65f),
        eng::Delay::create(1.0f),
        eng::Ease::bounceOut(eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f, 0.75f))),
    }));
}
}  // namespace

void SceneMenu::aniBelajarIdle() {
    buttonBelajar->runAction(idleBreath());
}

void SceneMenu::aniBermainIdle() {
    buttonBermain->runAction(idleBreath());
}

// Five scalings of 0.25 s and a rest of 1.25 s make 2.5 s, after which sTitleSub takes over. The
// action is kept in titleAction so that openExitPanel can stop this pulse alone and leave the
// drift running.
void SceneMenu::aniTitle() {
    NuvikAudio::playEffect("sfx/title", NuvikAudio::_effectVol, false, false);
    titleAction = title->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.25f, 0.8f),
        eng::ScaleTo::create(0.25f, 1.2f),
        eng::ScaleTo::create(0.25f, 0.8f),
        eng::ScaleTo::create(0.25f, 1.2f),
        eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f)),
        eng::Delay::create(1.25f),
        eng::Call::create([this](eng::Node*) { sTitleSub(); }),
    }));
}

// The main theme starts here, together with one of the voices picked at random. Counted from a tap
// on the title, the next tap is taken after 2.5 s of pulse plus 4.25 or 4.75 s of voice.
void SceneMenu::sTitleSub() {
    const int n = GlobalVar::getRandom(1, 3);
    NuvikAudio::playMainTheme();
    NuvikAudio::playEffect("sfx/title_sub" + std::to_string(n), NuvikAudio::_effectVol, false, false);
    // The first of the three voices is the longest.
    SceneFramework::after(this, n == 1 ? 4.75f : 4.25f, [this] { bTitleEnd(); });
}

void SceneMenu::bTitleEnd() {
    titleReady = true;
}

// Both jumps have no displacement, so the character lands where it stood: a hop of 50, then one of
// 10, a second in all. charaReady stays false until bKipraEnd, which keeps taps from piling up
// hops.
void SceneMenu::aniKipra() {
    NuvikAudio::playEffect("sfx/kipra_menu", NuvikAudio::_effectVol, false, false);
    chara->runAction(eng::Sequence::create({
        eng::JumpBy::create(0.75f, {0, 0}, 50, 1),
        eng::JumpBy::create(0.25f, {0, 0}, 10, 1),
        eng::Call::create([this](eng::Node*) { bKipraEnd(); }),
    }));
}

void SceneMenu::bKipraEnd() {
    charaReady = true;
}

// The title is asked first, so it wins where the two pictures overlap; while it is busy the tap
// goes to the character. Each flag is cleared before its animation starts, so a quick second tap
// finds it already down.
bool SceneMenu::touchBegan(eng::Touch& touch) {
    if (touchSuspended) return true;
    const eng::Vec2 at = touch.location;
    if (titleReady && title->worldBoundingBox().contains(at)) {
        titleReady = false;
        aniTitle();
    } else if (charaReady && chara->worldBoundingBox().contains(at)) {
        charaReady = false;
        aniKipra();
    }
    return true;
}

void SceneMenu::touchMoved(eng::Touch&) {}
void SceneMenu::touchEnded(eng::Touch&) {}

void SceneMenu::keyReleased(int keyCode) {
    if (!SceneFramework::isBackKey(keyCode)) return;
    // The group's state tells whether the panel is up, from the first moment of opening until
    // bTouch. Without this test a second press would open the panel again and, the moves being
    // relative, push each part another 650 down.
    if (!menu->isEnabled()) {
        // The panel is up: the back key is its close button, under the button's own rule.
        if (exitButtonReady(buttonClose)) buttonClose->activate();
        return;
    }
    openExitPanel();
}

void SceneMenu::openExitPanel() {
    stopAllActions();
    if (titleAction && !titleAction->isDone()) title->stopAction(titleAction.get());
    NuvikAudio::stopAllEffects();
    sTouch();
    NuvikAudio::playMainTheme();
    menu->setEnabled(false);
    touchSuspended = true;
    showExitPanelParts(true);

    dimCover->runAction(eng::FadeTo::create(0.95f, 200));
    const eng::Vec2 down{0, -kExitTravel};
    panelExit->runAction(eng::Ease::bounceOut(eng::MoveBy::create(1.0f, down)));
    exitTitle->runAction(eng::Ease::bounceOut(eng::MoveBy::create(1.25f, down)));
    textReview->runAction(eng::Ease::bounceOut(eng::MoveBy::create(1.5f, down)));
    buttonNantiSaja->runAction(eng::Ease::bounceOut(eng::MoveBy::create(1.6f, down)));
    buttonReview->runAction(eng::Ease::bounceOut(eng::MoveBy::create(1.7f, down)));
    buttonClose->runAction(eng::Ease::bounceOut(eng::MoveBy::create(1.8f, down)));
}

void SceneMenu::showExitPanelParts(bool shown) {
    for (eng::Node* n : {static_cast<eng::Node*>(panelExit), static_cast<eng::Node*>(exitTitle),
                         static_cast<eng::Node*>(buttonClose), static_cast<eng::Node*>(buttonNantiSaja)})
        n->setVisible(shown);
    // The request for a review and its button only where the store's page is configured.
    textReview->setVisible(shown && reviewOffered);
    buttonReview->setVisible(shown && reviewOffered);
}

void SceneMenu::shieldBehindExitPanel() {
    // The dim cover lies above the side panel and below the exit panel's buttons: while the panel
    // is up or moving it claims every touch that its buttons leave, so nothing behind it (the
    // side panel's tab, the menu, the title) takes a tap meant for the panel.
    eng::TouchListener* shield = eng::TouchListener::create();
    shield->setSwallowTouches(true);
    // Answers with the flag and not with a fixed true, so that touches reach the menu again as
    // soon as bTouch clears it.
    shield->onBegan = [this](eng::Touch&) { return touchSuspended; };
    shield->shieldsBelow = [this] { return touchSuspended; };
    eng::EventDispatcher::addTouchListener(shield, dimCover);
}

// exitClosing covers the gap that the action count leaves: the close button has finished leaving
// after 0.82 s, but bTouch comes only at 1.6 s. In between, the back key would otherwise press it
// again and send the parts another 650 up.
bool SceneMenu::exitButtonReady(eng::Node* button) const {
    // A button of the panel acts once it has arrived, and not while the panel leaves: "later"
    // tapped just after Close would otherwise quit the game from a panel on its way out.
    return touchSuspended && !exitClosing && panelExit->isVisible() && button->runningActionCount() == 0;
}

void SceneMenu::ButtonCloseExitCallback(eng::Node* sender) {
    if (!exitButtonReady(sender)) return;
    exitClosing = true;
    sTouch();
    dimCover->runAction(afterDelay(0.5f, eng::FadeTo::create(0.85f, 0)));
    // The exact reverse of the opening move, so the parts are back at their starting height for
    // the next opening.
    const eng::Vec2 up{0, kExitTravel};
    panelExit->runAction(afterDelay(0.4f, eng::Ease::backIn(eng::MoveBy::create(0.85f, up))));
    exitTitle->runAction(afterDelay(0.3f, eng::Ease::backIn(eng::MoveBy::create(1.0f, up))));
    textReview->runAction(afterDelay(0.2f, eng::Ease::backIn(eng::MoveBy::create(0.95f, up))));
    buttonNantiSaja->runAction(afterDelay(0.1f, eng::Ease::backIn(eng::MoveBy::create(0.89f, up))));
    buttonReview->runAction(afterDelay(0.15f, eng::Ease::backIn(eng::MoveBy::create(0.93f, up))));
    buttonClose->runAction(eng::Ease::backIn(eng::MoveBy::create(0.82f, up)));
    // The cover is the last to finish, at 0.5 + 0.85 = 1.35 s, so nothing of the panel moves any
    // more when bTouch hides it.
    SceneFramework::after(this, 1.6f, [this] {
        bTouch();
        // Opening the panel may have cut the title's chain before its end, and titleReady would
        // then stay false and the title deaf to taps.
        bTitleEnd();
    });
}

void SceneMenu::bTouch() {
    menu->setEnabled(true);
    touchSuspended = false;
    exitClosing = false;
    showExitPanelParts(false);
}

void SceneMenu::ButtonReviewCallback(eng::Node* sender) {
    if (!exitButtonReady(sender)) return;
    GlobalVar::jniShowRate();
    sTouch();
}

void SceneMenu::ButtonNantiSajaCallback(eng::Node* sender) {
    if (!exitButtonReady(sender)) return;
    // Until the farewell scene is part of the program the button only sounds.
    if (!SceneMenuTargets::farewell) {
        sTouch();
        return;
    }
    frozen = true;
    stopAllActions();
    title->stopAllActions();
    // The stop comes before the tap sound, which it would otherwise cut off.
    NuvikAudio::stopAllEffects();
    NuvikAudio::stopBackgroundMusic();
    sTouch();
    // Goes round afterClosing, which would start the main theme again and ask for the banner just
    // before the farewell.
    eng::Director::replaceScene(SceneMenuTargets::farewell(), eng::Transition::none());
}

// The number passed on matches the cases in afterClosing: 1 for the continents, 2 for the game
// chooser, 0 for the gate.
void SceneMenu::ButtonBelajarCallback(eng::Node*) {
    SceneFramework::navigate(this, 1);
}

void SceneMenu::ButtonBermainCallback(eng::Node*) {
    // Tested before navigating, because afterClosing stops the title and the layer's actions even
    // when it has no scene to put in place, and the menu would be left standing still.
    if (!SceneMenuTargets::gameChooser) {
        sTouch();
        return;
    }
    SceneFramework::navigate(this, 2);
}

void SceneMenu::ButtonSettingsCallback(eng::Node*) {
    if (!SceneMenuTargets::gate) {
        sTouch();
        return;
    }
    SceneFramework::navigate(this, 0);
}

void SceneMenu::ButtonMusicCallback(eng::Node*) {
    sTouch();
    // The setting is changed first, then the sound is brought in line with it. The theme is
    // started only when no music is playing, so a tune already running does not begin again.
    if (buttonMusic->selectedIndex() == 1) {
        NuvikAudio::setMusicEnabled(false);
        if (NuvikAudio::isBackgroundMusicPlaying()) NuvikAudio::stopBackgroundMusic();
    } else {
        NuvikAudio::setMusicEnabled(true);
        if (!NuvikAudio::isBackgroundMusicPlaying()) NuvikAudio::playMainTheme();
    }
}

void SceneMenu::ButtonStickerCallback(eng::Node*) {
    sTouch();
    GlobalVar::jniShowUrl(eng::BuildSettings::get("page.sticker"));
}

// There is no closing animation, so the scene changes at once.
void SceneMenu::playClosing() {
    frozen = true;
    afterClosing();
}

// Clears up for the numbered targets before the switch: ending the layer's and the title's actions
// keeps a late sTitleSub from adding a voice during the transition.
void SceneMenu::afterClosing() {
    NuvikAds::showInterstitial(false);
    NuvikAds::showBanner();
    stopAllActions();
    title->stopAllActions();
    NuvikAudio::stopAllEffects();
    NuvikAudio::playMainTheme();
    // Makes ScenePilihBenua open with its continents; a flag left set would send it straight to
    // the regions of the last continent.
    CustomVar::bAni = false;
    // A target that is not set, or a number outside 0 to 2, leaves the menu as the current scene.
    switch (nextScene) {
        case 0:
            if (SceneMenuTargets::gate)
                eng::Director::replaceScene(SceneMenuTargets::gate(), eng::Transition::slideInTop(0.5f));
            break;
        case 1:
            eng::Director::replaceScene(ScenePilihBenua::scene(), eng::Transition::moveInLeft(0.5f));
            break;
        case 2:
            if (SceneMenuTargets::gameChooser)
                eng::Director::replaceScene(SceneMenuTargets::gameChooser(),
                                            eng::Transition::slideInRight(0.5f));
            break;
        default:
            break;
    }
}

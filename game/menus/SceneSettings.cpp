/*
 * Builds the page of links, grows it into view and hands each press to the host or back to the
 * main menu. init() makes the pictures and buttons, shrinks all but home and the backdrop to
 * nothing, hides links without an address and then starts playOpening(), which needs all of them
 * in place. A link press plays the touch sound and calls the host, with no change of scene. Home
 * and the back key share one way out, and afterClosing() swaps in the menu scene.
 */
#include "menus/SceneSettings.h"

#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "app/ServiceLinks.h"
#include "app/Words.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "menus/SceneMenu.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

namespace {

void sTouch() {
    // The path has no extension because playEffect() adds ".ogg" and, as directPath is false,
    // looks the file up itself. Nothing sounds while effects are switched off.
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
}

// The resource helpers log a picture they cannot make; an empty node keeps its place so the
// page still works without it.
eng::Sprite* sprite(const char* name) {
    eng::Sprite* s = NuvikRes::createSprite(name, false);
    return s ? s : eng::Sprite::create();
}

eng::ImageButton* button(const char* name, NuvikRes::ButtonCallback cb) {
    eng::ImageButton* b = NuvikRes::createButton(name, cb, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create(), nullptr, nullptr, cb);
}

// The link's name under its icon, on every look of the button (normal, pressed, disabled).
void caption(eng::ImageButton* b, const std::string& text) {
    eng::Label* label =
        NuvikRes::createLabelTTF(text, "fonts/Dimbo.ttf", 20, {}, eng::HAlign::Center, eng::VAlign::Center);
    // Without a label the button keeps its bare icon and still works.
    if (!label) return;
    label->enableOutline({0, 0, 0, 255}, 2);
    GlobalVar::addChildNodeToButton(label, b, false, 0, -35);
}

// Waits, then scales with an ease that overshoots the target before settling. The two times add
// up: growAfter(0.3f, 1.0f, 0.5f) is done after 0.8 seconds.
eng::Action* growAfter(float delay, float scale, float seconds) {
    return eng::Sequence::create(
        {eng::Delay::create(delay), eng::Ease::backOut(eng::ScaleTo::create(seconds, scale))});
}

}  // namespace

eng::Scene* SceneSettings::scene() {
    return SceneFramework::wrap<SceneSettings>();
}

bool SceneSettings::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneSettings");
    frozen = false;
    nextScene = 0;

    backdrop = sprite("BackdropPilihBenua.png");
    title = sprite("TitleSettings.png");
    panel = sprite("PanelSettings.png");
    addChild(backdrop, 0);
    addChild(title, 0);
    addChild(panel, 0);

    buttonHome = button("ButtonHome1.png", [this](eng::Node* s) { ButtonHomeCallback(s); });
    buttonRate = button("ButtonRate1.png", [this](eng::Node* s) { ButtonRateCallback(s); });
    buttonMore = button("ButtonMore1.png", [this](eng::Node* s) { ButtonMoreCallback(s); });
    buttonMail = button("ButtonMail1.png", [this](eng::Node* s) { ButtonMailCallback(s); });
    buttonFacebook = button("ButtonFacebook1.png", [this](eng::Node* s) { ButtonFacebookCallback(s); });
    buttonTwitter = button("ButtonTwitter1.png", [this](eng::Node* s) { ButtonTwitterCallback(s); });

    caption(buttonRate, Words::tr("Rate Us"));
    caption(buttonMore, Words::tr("More Apps"));
    caption(buttonMail, Words::tr("Contact Us"));
    caption(buttonFacebook, Words::tr("Our Facebook"));
    caption(buttonTwitter, Words::tr("Our Twitter"));

    backdrop->setPosition(512, 384);
    title->setPosition(720, 550);
    panel->setPosition(292, 394);
    // Home waits beyond the top left corner at full scale; playOpening() only has to move it.
    buttonHome->setPosition(-30, 800);
    buttonRate->setPosition(100, 577);
    buttonMore->setPosition(100, 487);
    buttonMail->setPosition(100, 395);
    buttonFacebook->setPosition(100, 302);
    buttonTwitter->setPosition(100, 211);
    // The opening grows these from nothing, so a picture left out there would stay invisible.
    title->setScale(0);
    panel->setScale(0);
    for (eng::ImageButton* b : {buttonRate, buttonMore, buttonMail, buttonFacebook, buttonTwitter})
        b->setScale(0);

    // Only the links this build has addresses for; home is always there.
    ServiceLinks::showOnlyIf(buttonRate, ServiceLinks::rate());
    ServiceLinks::showOnlyIf(buttonMore, ServiceLinks::moreApps());
    ServiceLinks::showOnlyIf(buttonMail, ServiceLinks::mail());
    ServiceLinks::showOnlyIf(buttonFacebook, ServiceLinks::facebook());
    ServiceLinks::showOnlyIf(buttonTwitter, ServiceLinks::twitter());

    buttonHome->setFocusNeverFirst(true);

    // With the group at the origin, the button positions above count as positions on the page.
    // Layer 1 puts the buttons over the pictures, which are at 0.
    menu = eng::ButtonGroup::create(
        {buttonHome, buttonRate, buttonMore, buttonMail, buttonFacebook, buttonTwitter});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    playOpening();
    return true;
}

// Takes the topmost link that is shown, rate first and Twitter last. A button still at scale 0
// counts, since visibility is separate from scale; with no link shown the result is null.
eng::Node* SceneSettings::firstFocus() {
    for (eng::ImageButton* b : {buttonRate, buttonMore, buttonMail, buttonFacebook, buttonTwitter})
        if (b->isVisible()) return b;
    return nullptr;
}

bool SceneSettings::touchBegan(eng::Touch&) {
    return true;
}
void SceneSettings::touchMoved(eng::Touch&) {}
void SceneSettings::touchEnded(eng::Touch&) {}

void SceneSettings::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonHomeCallback(buttonHome);
}

void SceneSettings::playOpening() {
    // Starts the theme from its beginning, replacing music already playing, or does nothing when
    // music is switched off.
    NuvikAudio::playMainTheme();
    frozen = true;
    buttonHome->setPosition(70, 700);
    // The panel settles at 0.9 of its size, not 1, after 0.5 seconds.
    panel->runAction(eng::Sequence::create(
        {eng::Delay::create(0.15f), eng::Ease::sineOut(eng::ScaleTo::create(0.35f, 0.9f))}));
    buttonMore->runAction(growAfter(0.3f, 1.0f, 0.5f));
    buttonMail->runAction(growAfter(0.26f, 1.0f, 0.5f));
    buttonFacebook->runAction(growAfter(0.27f, 1.0f, 0.5f));
    buttonTwitter->runAction(growAfter(0.29f, 1.0f, 0.5f));
    // Two growths on the rate button: the later one takes over from the scale the first reached.
    buttonRate->runAction(growAfter(0.45f, 1.0f, 0.5f));
    buttonRate->runAction(growAfter(0.27f, 1.0f, 0.5f));
    title->runAction(growAfter(0.5f, 1.0f, 0.5f));
    // Must outlast the slowest growth: the title ends at 0.5 + 0.5 = 1.0 second, the rate button
    // at 0.95.
    SceneFramework::after(this, 1.1f, [this] { afterOpening(); });
}

void SceneSettings::afterOpening() {
    frozen = false;
}

void SceneSettings::unfreeze() {
    frozen = false;
}

void SceneSettings::ButtonHomeCallback(eng::Node*) {
    SceneFramework::navigate(this, 0);
}

void SceneSettings::ButtonRateCallback(eng::Node*) {
    sTouch();
    GlobalVar::jniShowRate();
}

void SceneSettings::ButtonMoreCallback(eng::Node*) {
    sTouch();
    GlobalVar::jniShowMore();
}

void SceneSettings::ButtonMailCallback(eng::Node*) {
    sTouch();
    GlobalVar::jniShowMail();
}

void SceneSettings::ButtonFacebookCallback(eng::Node*) {
    sTouch();
    GlobalVar::jniShowFB();
}

void SceneSettings::ButtonTwitterCallback(eng::Node*) {
    sTouch();
    GlobalVar::jniShowTwitter();
}

// There is no closing animation, so the scene change follows in the same call.
void SceneSettings::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneSettings::afterClosing() {
    stopAllActions();
    // Cuts only sounds in the effect list. The music has its own id and plays on through the
    // slide.
    NuvikAudio::stopAllEffects();
    eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::slideInBottom(0.75f));
}

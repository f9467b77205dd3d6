/*
 * Shows the promotion as a scene of its own, pushed over the running one. showInterstitial stores
 * the caller's callback, checks that the picture is loaded, and only then lets scene() build the
 * content through init. The close button, the install button and the back key all end in
 * ButtonCloseCallback, which pops the scene and runs the stored callback. That callback is one
 * static shared by all promotions, so a later showInterstitial replaces it.
 */
#include "advertising/NuvikCrossAdsInterstitial.h"

#include <string>

#include "advertising/NuvikCrossAds.h"
#include "advertising/NuvikCrossAdsDialog.h"
#include "app/GlobalVar.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/ImageButton.h"
#include "engine/core/KeyCode.h"
#include "engine/core/KeyListener.h"
#include "engine/core/Sprite.h"
#include "engine/core/View.h"
#include "services/NuvikRes.h"

NuvikCrossAdsInterstitial::Callback NuvikCrossAdsInterstitial::_closeAdsCallback;

namespace {

constexpr float kSlideIn = 0.25f;

// Shares the exit dialog's unit, so both presentations show the same picture for a language.
std::string unitName() {
    return NuvikCrossAdsDialog::unitName();
}

}  // namespace

NuvikCrossAdsInterstitial::~NuvikCrossAdsInterstitial() = default;

bool NuvikCrossAdsInterstitial::isLoaded() {
    return NuvikCrossAds::isLoaded(unitName());
}

// For callers with nothing to do on close: a callable that ignores its sender.
NuvikCrossAdsInterstitial::Callback NuvikCrossAdsInterstitial::getEmptyCallback() {
    return [](eng::Node*) {};
}

// init uses the unit's picture straight away, so isLoaded must be true before this is called, as
// showInterstitial makes sure. Gives null when init fails.
NuvikCrossAdsInterstitial* NuvikCrossAdsInterstitial::scene() {
    auto* s = eng::make<NuvikCrossAdsInterstitial>();
    return s->init() ? s : nullptr;
}

void NuvikCrossAdsInterstitial::showInterstitial(Callback callback) {
    _closeAdsCallback = std::move(callback);
    NuvikCrossAdsInterstitial* promotion = isLoaded() ? scene() : nullptr;
    if (!promotion) {
        // Copied before the call, because the callback may call showInterstitial again and
        // overwrite the static while it is still running.
        const Callback now = _closeAdsCallback;
        if (now) now(eng::Director::runningScene());
        return;
    }
    // The engine pushes without a transition: the scene slides itself in from the top.
    const float H = eng::View::visibleSize().height;
    // For a view 768 high the scene starts at y = 768 and moves down by 768 to 0.
    promotion->setPosition(0, H);
    // Ends exactly in place: the summed steps of the move leave a tiny remainder.
    promotion->runAction(eng::Sequence::create(
        {eng::MoveBy::create(kSlideIn, eng::Vec2(0, -H)), eng::Place::create(eng::Vec2(0, 0))}));
    eng::Director::pushScene(promotion);
}

bool NuvikCrossAdsInterstitial::init() {
    setName("NuvikCrossAdsInterstitial");
    eng::KeyListener* keys = eng::KeyListener::create();
    keys->onPressed = [this](int code) { keyPressed(code); };
    eng::EventDispatcher::addKeyListener(keys, this);

    const eng::Size window = eng::View::visibleSize();
    const float W = window.width, H = window.height;
    // The run's language, as the rest of the game shows it.
    const std::string unit = unitName();

    installButton = NuvikRes::createButton(
        NuvikCrossAdsDialog::buttonPicture("internal/ExitDialog/ButtonInstall.png"),
        [this](eng::Node* sender) { ButtonInstallCallback(sender); }, 0, 1);
    installButton->setScale(1.225f);
    installButton->setPosition(W * 0.5f, 55);
    // Relative to 1.225, the button first goes to 1.13 times the width and 0.87 times the height,
    // then back to full width at 1.04 times the height. One round takes a second.
    installButton->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.5f, 1.38425f, 1.06575f), eng::ScaleTo::create(0.5f, 1.225f, 1.274f)})));

    closeButton = NuvikRes::createButton(
        "internal/ButtonClose.png", [this](eng::Node* sender) { ButtonCloseCallback(sender); }, 0, 1);
    closeButton->setPosition(W - 60, H - 40);
    // Swings between full size and 0.8, one second each way.
    closeButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(1, 1), eng::ScaleTo::create(1, 0.8f)})));

    eng::Sprite* picture = NuvikCrossAds::getSprite(unit);
    picture->setPosition(W / 2, H / 2);
    const eng::Size ps = picture->contentSize();
    const bool fillWidth = GlobalVar::jniIsTablet() || eng::View::policy() == eng::View::Policy::ExactFit;
    picture->setScale(pictureScale(window, ps, fillWidth));
    addChild(picture);

    installButton->setFocusNeverFirst(true);  // the focus starts on close, never on the store
    eng::ButtonGroup* menu = eng::ButtonGroup::create({installButton, closeButton});
    menu->setPosition(0, 0);
    addChild(menu);
    return true;
}

// The flag is set before anything else, so a nested or second close returns at once. The pop comes
// before the callback: if the callback pushed a new scene first, the pop would remove that one
// instead.
void NuvikCrossAdsInterstitial::ButtonCloseCallback(eng::Node*) {
    if (closed_) return;
    closed_ = true;
    eng::Director::popScene();
    const Callback closed = _closeAdsCallback;
    if (closed) closed(eng::Director::runningScene());
}

// Does not set closed_ itself, since ButtonCloseCallback would then return without closing. An
// install touch after a close opens nothing.
void NuvikCrossAdsInterstitial::ButtonInstallCallback(eng::Node* sender) {
    if (closed_) return;
    NuvikCrossAds::open(unitName());
    ButtonCloseCallback(sender);
}

void NuvikCrossAdsInterstitial::keyPressed(int code) {
    if (code == eng::kKeyBack) ButtonCloseCallback(this);
}

// One factor for both axes keeps the proportions. For a 1024 x 768 view and a 2048 x 2048 picture,
// filling the width gives 0.5, and 128 units are cut off at top and bottom; filling the height
// gives 0.375 and leaves 128 units free at each side.
float NuvikCrossAdsInterstitial::pictureScale(eng::Size view, eng::Size picture, bool fillWidth) {
    if (fillWidth) return picture.width > 0 ? view.width / picture.width : 1.0f;
    return picture.height > 0 ? view.height / picture.height : 1.0f;
}

// A promotion still on screen stays there and then closes without calling back.
void NuvikCrossAdsInterstitial::reset() {
    _closeAdsCallback = nullptr;
}

#include "menus/SceneMore.h"

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "app/Words.h"
#include "engine/core/Actions.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Create.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/core/KeyListener.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/AlertBox.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/WebView.h"
#include "menus/SceneMenu.h"
#include "services/NuvikAudio.h"

namespace {
std::string cataloguePage() {
    return eng::BuildSettings::get("page.more");
}
}  // namespace

eng::Scene* SceneMore::scene() {
    eng::Scene* scene = eng::Scene::create();
    SceneMore* layer = eng::make<SceneMore>();
    layer->pageAddress = cataloguePage();
    // On failure the caller still gets a scene, only without this layer in it.
    if (!layer->init()) {
        eng::Log::print("SceneMore: set-up failed");
        return scene;
    }
    // The page scene is found by its class, not by the tag the other scenes carry.
    scene->addChild(layer);
    return scene;
}

// Defined here, where WebView is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
SceneMore::~SceneMore() = default;

bool SceneMore::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneMore");
    NuvikAds::hideBanner();

    eng::KeyListener* keys = eng::KeyListener::create();
    keys->onPressed = [this](int code) { keyPressed(code); };
    keys->onReleased = [this](int code) { keyReleased(code); };
    eng::EventDispatcher::addKeyListener(keys, this);
    eng::TouchListener* touch = eng::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onBegan = [this](eng::Touch&) { return pageFailed; };
    touch->onEnded = [this](eng::Touch&) {
        if (pageFailed) exit();
    };
    eng::EventDispatcher::addTouchListener(touch, this);

    leaving = false;
    pageLoaded = false;
    pageFailed = false;

    const eng::Size v = eng::Director::visibleSize();
    eng::ColorLayer* white = eng::ColorLayer::create({255, 255, 255, 255}, v.width, v.height);
    white->setPosition(0, 0);
    addChild(white);

    pageAddress = cataloguePage();

    loader = eng::Sprite::create("internal/Loader.png");
    if (!loader) {
        eng::Log::print("HILANG %s", "internal/Loader.png");
        loader = eng::Sprite::create();
    }
    loader->setColor({255, 102, 0});
    loader->setPosition(v.width / 2, v.height / 2);
    loader->setScale(0.75f);
    loader->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::Delay::create(0.075f),
         eng::Call::create([](eng::Node* n) { n->setRotation(n->rotation() + 30); })})));
    addChild(loader, 10);

    pageView = eng::WebView::create();
    pageView->setFrame({0, 0, v.width, v.height});
    pageView->setScalesPageToFit(true);
    pageView->setVisible(false);
    pageView->setShouldStartLoading(
        [this](eng::WebView& view, const std::string& url) { return onPageNavigate(view, url); });
    pageView->setDidFinishLoading(
        [this](eng::WebView& view, const std::string& url) { onPageLoaded(view, url); });
    pageView->setDidFailLoading(
        [this](eng::WebView& view, const std::string& url) { onPageFailed(view, url); });
    pageView->loadUrl(pageAddress);
    return true;
}

bool SceneMore::hasExitMarker(const std::string& address) const {
    const std::string marker = eng::BuildSettings::get("page.exit_marker");
    // find reports an empty marker at position 0 of any address, so without the first test an
    // unset marker would close the page at once.
    return !marker.empty() && address.find(marker) != std::string::npos;
}

bool SceneMore::onPageNavigate(eng::WebView&, const std::string& address) {
    if (hasExitMarker(address)) {
        exit();
        return false;
    }
    if (pageLoaded) {
        // The catalogue was on screen and the player chose an app: the platform opens it, and
        // the catalogue starts again from its beginning in a fresh scene.
        GlobalVar::jniShowUrl(address);
        pageLoaded = false;
        eng::Director::replaceScene(SceneMore::scene(), eng::Transition::none());
        return true;
    }
    // Still loading: the first address and any redirect before the first finished load come here
    // and go on inside the view.
    pageView->setVisible(false);
    loader->setVisible(true);
    return true;
}

void SceneMore::onPageLoaded(eng::WebView&, const std::string& address) {
    if (hasExitMarker(address)) {
        exit();
        return;
    }
    loader->setVisible(false);
    pageView->setVisible(true);
    pageLoaded = true;
    pageFailed = false;
}

SceneMore::FailedTexts SceneMore::failedTexts(int language) {
    // The Indonesian game has always shown these two texts, the long one as the title; the
    // English one reads the natural way round: the short line heads the box.
    // Both lines are words of the language's catalogue (Indonesian: "Tidak Tersambung" ...).
    std::string shortLine = Words::tr("Connection Failed", language);
    std::string longLine = Words::tr("Could not connect to server.\nCheck your internet connection", language);
    if (language == 0) return {std::move(longLine), std::move(shortLine)};
    return {std::move(shortLine), std::move(longLine)};
}

void SceneMore::onPageFailed(eng::WebView&, const std::string&) {
    loader->setVisible(true);
    pageView->setVisible(false);
    pageFailed = true;
    const FailedTexts t = failedTexts(GlobalVar::language);
    eng::AlertBox::show(t.message, t.title);
}

void SceneMore::keyPressed(int) {}

void SceneMore::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) exit();
}

void SceneMore::exit() {
    // The marker can be seen both on navigation and on load, and the back key may follow; only the
    // first call plays the sound and starts the leave.
    if (leaving) return;
    leaving = true;
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
    pageView.reset();
    // A page not yet on screen (the marker in its very first address arrives during the set-up,
    // before the scene change that opens it) would have its leave overtaken by that change: it
    // leaves as soon as it enters instead.
    if (isRunning()) finish();
}

void SceneMore::onEnter() {
    eng::Layer::onEnter();
    // Picks up an exit that came during init: leaving was set then, but finish was held back
    // because the layer was not running yet.
    if (leaving) finish();
}

void SceneMore::finish() {
    eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::fade(0.25f));
}

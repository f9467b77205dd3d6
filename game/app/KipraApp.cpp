#include "app/KipraApp.h"

#include <string>

#include "advertising/NuvikCrossAds.h"
#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "app/SceneSplash.h"
#include "app/Words.h"
#include "engine/base/Log.h"
#include "engine/core/AlertOverlay.h"
#include "engine/core/Director.h"
#include "engine/core/FontMetrics.h"
#include "engine/core/View.h"
#include "engine/headless/Launcher.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/UserLanguages.h"
#include "services/NuvikAudio.h"
#include "services/PictureLanguage.h"
#include "services/NuvikUserData.h"

std::unique_ptr<eng::Application> KipraApp::create() {
    eng::Log::infoLine("Kipra Bendera: application created");
    return std::make_unique<KipraApp>();
}

// The application ends before the process does. Scenes still running (with their actions and
// timers) must be let go now: left to the end of the process they would be destroyed after the
// engine's action and timer tables, which static destruction removes in no set order.
KipraApp::~KipraApp() {
    eng::Director::reset();
}

eng::SurfaceAttributes KipraApp::surfaceAttributes() const {
    eng::SurfaceAttributes a;
    a.red = 8;
    a.green = 8;
    a.blue = 8;
    a.alpha = 8;
    a.depth = 24;
    a.stencil = 8;
    return a;
}

void KipraApp::setUpView() {
    eng::View::setTitle(Words::tr(kTitle).c_str());
    eng::Director::setFrameInterval(1.0f / 60.0f);

    // Fixed height first: the visible width follows the screen. A screen wider than 4:3 would
    // show more than the design width, so it is letterboxed at exactly 1024 x 768 instead;
    // narrower screens keep their smaller width.
    const eng::Size design(kDesignWidth, kDesignHeight);
    eng::View::setDesignResolution(design, eng::View::Policy::FixedHeight);
    if (eng::View::visibleSize().width > kDesignWidth)
        eng::View::setDesignResolution(design, eng::View::Policy::ShowAll);

    const eng::Size visible = eng::View::visibleSize();
    GlobalVar::winSize = visible;
    GlobalVar::relativeSize = {(visible.width - kDesignWidth) * 0.5f,
                               (visible.height - kDesignHeight) * 0.5f};
}

std::vector<std::function<void()>> KipraApp::startPieces() {
    std::vector<std::function<void()>> pieces;
    for (int part = 0; part < kParts; ++part) pieces.push_back([this, part] { startPart(Part(part)); });
    return pieces;
}

void KipraApp::startPart(Part part) {
    if (partsDone_ & (1u << part)) return;
    partsDone_ |= 1u << part;
    switch (part) {
        case kLanguageAndView: {
            // The run's language: the command line's, else the user's (the system's language
            // settings). Either holds for this run only and nothing is stored: a player's stored
            // choice is not overwritten by a try-out. It comes first: the window's title is
            // already a word of it.
            const std::string& given = eng::Launcher::options().lang;
            const int language = given.empty() ? Languages::choose(eng::UserLanguages::fromEnvironment())
                                               : Languages::fromCode(given);
            if (language < 0) eng::Log::print("--lang %s: no such language here, English is used", given.c_str());
            GlobalVar::setRunLanguage(language >= 0 ? language : 1);
            setUpView();
            NuvikAudio::setMaxStream(15);
            return;
        }
        case kUserData:
            NuvikUserData::init();
            return;
        case kCatalogue:
            // The promotion catalogue starts its download and its retry thread now, so that its
            // pictures have the splash and the loading scene to arrive before the menu asks for
            // them. In the window the host starts after the first frame: the catalogue starts
            // once it answers.
            GlobalVar::withPackageName(
                [](const std::string& package) { NuvikCrossAds::initWithPackageName(package); });
            // The alerts the game draws itself speak with the game's own letters.
            eng::AlertOverlay::setLook({PictureLanguage::resolve("", "fonts/Dimbo.ttf"), "OK"});
            return;
        case kJingle:
            // The splash's jingle, decoded before the splash asks for it.
            NuvikAudio::preloadEffect(SceneSplash::kJingle, true);
            return;
        case kFont:
            // The splash's status font (the run's language's face), opened and kept before its
            // first line is measured.
            (void)eng::FontMetrics::pick(PictureLanguage::resolve("", SceneSplash::kStatusFont));
            return;
        case kStore:
            // The splash reads the store first thing; opening it (a first start makes a new one) is
            // work of its own.
            eng::SettingsStore::openEarly();
            return;
        case kParts:
            return;
    }
}

bool KipraApp::onStart() {
    for (int part = 0; part < kParts; ++part) startPart(Part(part));
    eng::Director::runFirstScene(SceneSplash::scene());
    return true;
}

void KipraApp::onBackground() {
    eng::Director::stopFrameLoop();
    NuvikAudio::pauseAllEffects();
    NuvikAudio::pauseBackgroundMusic();
}

void KipraApp::onForeground() {
    eng::Director::startFrameLoop();
    // Unlike the host's resume callback, coming back through the engine honours the switches.
    if (NuvikAudio::isEffectEnabled()) NuvikAudio::resumeAllEffects();
    if (NuvikAudio::isMusicEnabled()) NuvikAudio::resumeBackgroundMusic();
}

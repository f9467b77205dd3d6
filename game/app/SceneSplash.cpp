/*
 * Plays the splash intro and leads on to the loading scene. init() sends the start reports,
 * compares the stored preparation marks with the present ones, builds the pictures and queues one
 * timed sequence. That sequence plays the jingle, then calls stepA() for the status text and
 * stepB(), which goes on to loadAsset(); the last step there calls finish(), which replaces the
 * scene. The streaks' random spacing sets the sequence's length through m, and the kAssetLoaded
 * flag in the settings store links the preparation check to the status text.
 */
#include "app/SceneSplash.h"

#include <cstdint>
#include <initializer_list>

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "app/SceneLoading.h"
#include "engine/base/Log.h"
#include "engine/core/ClippingNode.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"
#include "services/PictureLanguage.h"
#include "services/NuvikUserData.h"
#include "services/PlayEffect.h"

using eng::Vec2;

namespace {

// The first three keys are used with SettingsStore, the last two with NuvikUserData. Renaming one
// makes existing installations fall back to the defaults: with another name for f_st, for
// instance, an old installation would count as a first start again.
constexpr const char* kFirstStart = "f_st";
constexpr const char* kAssetLoaded = "assetLoaded";
constexpr const char* kAppVersion = "APP_VERSION";
constexpr const char* kForceUnzip = "FORCE_UNZIP";
constexpr const char* kZipSize = "ZIP_SIZE";

// Query values go out percent-encoded: the package name comes from the host and must not be
// able to add or change query fields.
std::string encodeQueryValue(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that a byte of 0x80 or more shifts down to an index of 8 to
    // 15 and not to a negative one. An ampersand, 0x26, comes out as %26.
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

eng::Scene* SceneSplash::scene() {
    return SceneFramework::wrap<SceneSplash>();
}

// No slash is put between base and path, and the callers pass paths without a leading one, so
// content.base has to end with it. Only the key and the package name are encoded; path goes in as
// it is.
std::string SceneSplash::reportUrl(const std::string& path, const std::string& packageName) {
    return eng::BuildSettings::get("content.base") + path +
           "?key=" + encodeQueryValue(eng::BuildSettings::get("content.key")) +
           "&platform=android&package=" + encodeQueryValue(packageName);
}

bool SceneSplash::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneSplash");
    NuvikAds::hideBanner();

    sendReports();
    // Has to run before the intro reaches stepA(), which reads the flag this may clear.
    checkPreparedData();

    NuvikAudio::setMaxStream(15);
    NuvikAudio::preloadEffect(kJingle, true);

    // picture() puts this folder before each name, so it must be set before the build calls below.
    folder_ = std::string("splash/") +
              // The host is asked only where the answer matters (and it starts after this frame).
              (NuvikRes::USING_DOUBLE_RESOURCES && GlobalVar::jniGetDeviceCapabilityCode() == 1 ? "sd_gfx/"
                                                                                                : "hd_gfx/");

    addChild(eng::ColorLayer::create({255, 255, 255, 255}), -1);

    // Each of the seven streaks adds 0.2 to 0.4 to m, so it leaves buildStreaks() between 2.9 and
    // 4.3. The sequence below waits for that value, which is why the streaks are built first. The
    // last streak is gone by m + 0.3 at the latest, well before the status step, whose delays
    // alone add up to m + 1.75.
    float m = 1.5f;
    buildStreaks(m);
    buildLogo();
    buildLoadingBar();

    // The intro, then the status step and the bar.
    runAction(eng::Sequence::create(
        {eng::Delay::create(1.5f), PlayEffect::create(kJingle, false, true), eng::Delay::create(m + 0.25f),
         eng::Call::create([this](eng::Node*) { stepA(); }), eng::Delay::create(0.25f),
         eng::Call::create([this](eng::Node*) { stepB(); })}));
    return true;
}

void SceneSplash::sendReports() {
    // Fire and forget: no response handler, nothing waits, an unreachable service changes nothing.
    // A build without a content service (an empty base address) asks no one anything.
    const bool service = !eng::BuildSettings::get("content.base").empty();
    // A missing key counts as a first start. The flag is cleared before the service check and
    // before any request, so the install report is tried once at most, whether or not it arrives.
    const bool firstStart = eng::SettingsStore::getBool(kFirstStart, true);
    if (firstStart) eng::SettingsStore::setBool(kFirstStart, false);
    if (!service) return;
    // The package name comes from the host, which the window starts after this first frame.
    GlobalVar::withPackageName([firstStart](const std::string& packageName) {
        if (firstStart) eng::HttpClient::get(reportUrl("api/app_install", packageName));
        eng::HttpClient::get(reportUrl("api/app_open", packageName));
    });
}

// Three independent checks: preparation revision, archive size and app version. Each one that
// differs clears kAssetLoaded and stores the present value at once, so the same difference is not
// found again on the next start.
void SceneSplash::checkPreparedData() {
    const int revision = NuvikUserData::LoadIntData(kForceUnzip, 0);
    const float archiveSize = static_cast<float>(eng::Files::size(kResourceArchive));
    const float preparedSize = NuvikUserData::LoadFloatData(kZipSize, 0);

    if (revision != kPreparationRevision) {
        eng::SettingsStore::setBool(kAssetLoaded, false);
        NuvikUserData::SaveIntData(kForceUnzip, kPreparationRevision);
    }
    if (archiveSize != preparedSize) {
        eng::SettingsStore::setBool(kAssetLoaded, false);
        NuvikUserData::SaveFloatData(kZipSize, archiveSize);
    }
    // A store without a version is taken as prepared by 1.0.0, so on that version this check alone
    // does not clear the flag.
    const std::string preparedVersion = eng::SettingsStore::getString(kAppVersion, "1.0.0");
    const std::string version = GlobalVar::jniGetVersion();
    if (preparedVersion != version) {
        eng::SettingsStore::setBool(kAssetLoaded, false);
        eng::SettingsStore::setString(kAppVersion, version);
    }
}

eng::Sprite* SceneSplash::picture(const std::string& name) const {
    // The splash's lines of words have a form per language, as the game's pictures do.
    const std::string path = PictureLanguage::resolve("", folder_ + name);
    // The build methods use the result without a null check, so a failed load must still give them
    // a node to place and animate.
    eng::Sprite* s = eng::Sprite::create(path);
    if (!s) {
        // Same line as the resource helpers' for a missing picture; an empty sprite keeps the
        // intro's timing intact.
        eng::Log::print("HILANG %s", path.c_str());
        s = eng::Sprite::create();
    }
    return s;
}

void SceneSplash::buildLogo() {
    const float W = GlobalVar::winSize.width;
    const float H = GlobalVar::winSize.height;
    // The seam splits the screen into two clipping areas that together span it exactly: at a width
    // of 1024 the left one covers 0 to 347 and the right one the remaining 677. Pictures under a
    // clip show only on its side, so the logo and the words seem to come out from behind the
    // divider.
    const float seam = W / 2 - 165;

    eng::ColorLayer* leftRect = eng::ColorLayer::create({0, 0, 0, 0}, seam, H);
    leftRect->setPosition(0, 0);
    eng::ColorLayer* rightRect = eng::ColorLayer::create({0, 0, 0, 0}, W / 2 + 165, H);
    rightRect->setPosition(seam, 0);
    addChild(leftRect);
    addChild(rightRect);
    eng::ClippingNode* leftClip = eng::ClippingNode::create(leftRect);
    eng::ClippingNode* rightClip = eng::ClippingNode::create(rightRect);
    addChild(leftClip);
    addChild(rightClip);

    eng::Sprite* divider = picture("GarisNuvik.png");
    divider->setPosition(seam, 684);
    divider->setScale(1, 1.2f);
    divider->setOpacity(0);
    addChild(divider);
    // The divider drops from 684 to 384, the height of the logo and the words, and arrives after
    // 0.1 + 0.25 seconds, just when the logo starts to move.
    divider->runAction(eng::Sequence::create(
        {eng::Delay::create(0.1f),
         eng::Spawn::create(
             {eng::FadeIn::create(0.15f), eng::Ease::sineOut(eng::MoveBy::create(0.25f, {0, -300}))})}));

    eng::Sprite* logoNuvik = picture("LogoNuvik.png");
    logoNuvik->setPosition(W / 2 - 25, 384);
    leftClip->addChild(logoNuvik);
    logoNuvik->runAction(eng::Sequence::create(
        {eng::Delay::create(0.35f), eng::Ease::sineOut(eng::MoveBy::create(0.5f, {-300, 0}))}));

    struct Slide {
        const char* name;
        float x;
    };
    // At a width of 1024 the two words start at x -133 and 167, left of the seam and so hidden,
    // and slide to 517 and 817. Both move by the same amount, which keeps their spacing of 300.
    for (Slide s : {Slide{"TextNuvik.png", W / 2 - 645}, Slide{"TextWorks.png", W / 2 - 345}}) {
        eng::Sprite* text = picture(s.name);
        text->setPosition(s.x, 384);
        rightClip->addChild(text);
        text->runAction(eng::Sequence::create(
            {eng::Delay::create(1.0f), eng::Ease::sineOut(eng::MoveBy::create(0.5f, {650, 0}))}));
    }

    struct Rise {
        const char* name;
        Vec2 at;
        float delay;
    };
    for (Rise r :
         {Rise{"TextWeb.png", {W / 2 + 160, 124}, 1.35f}, Rise{"TextSlogan.png", {W / 2 + 165, 94}, 1.5f}}) {
        eng::Sprite* text = picture(r.name);
        text->setPosition(r.at);
        text->setOpacity(0);
        addChild(text);
        GlobalVar::setAnchor(text, {0.5f, 1.0f});
        // Each line rises 200 while fading in, is squashed to 0.8 of its height and springs back.
        // The slogan is the last to settle, at 1.5 + 0.25 + 0.1 + 0.5 = 2.35 seconds.
        text->runAction(eng::Sequence::create(
            {eng::Delay::create(r.delay),
             eng::Spawn::create({eng::MoveBy::create(0.25f, {0, 200}), eng::FadeIn::create(0.15f)}),
             eng::ScaleTo::create(0.1f, 1.0f, 0.8f), eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))}));
    }
}

// m comes in as the first streak's start time and goes out as the time a further streak would
// start.
void SceneSplash::buildStreaks(float& m) {
    for (int i = 0; i < 7; ++i) {
        eng::Sprite* streak = picture("GarisNuvik.png");
        streak->setScale(1, 2);
        streak->setRotation(90);
        streak->setOpacity(155);
        streak->setColor({166, 166, 166});
        const float y = static_cast<float>(GlobalVar::getRandom(184, 584));
        streak->setPosition(-streak->boundingBox().size.height, y);
        addChild(streak, -1);
        // The fade ends together with the move, 0.35 + 0.15 = 0.5 seconds, and x 1500 lies beyond
        // the view, which setUpView() keeps to 1024 at most.
        streak->runAction(eng::Sequence::create(
            {eng::Delay::create(m),
             eng::Spawn::create(
                 {eng::MoveTo::create(0.5f, {1500, y}),
                  eng::Sequence::create({eng::Delay::create(0.35f), eng::FadeTo::create(0.15f, 0)})})}));
        // Dividing by 2 to the power of 32 turns a 32-bit draw into a fraction below 1.
        const double u = static_cast<double>(eng::SharedRandom::engine()()) / 4294967296.0;
        m += static_cast<float>(0.2 + 0.2 * u);
    }
}

void SceneSplash::buildLoadingBar() {
    // The offset keeps the bar centred on narrower screens: at a visible width of 900, rel.x is
    // -62 and the bar stands at 450.
    const Vec2 rel = GlobalVar::relativeSize;
    loadingPanel = picture("LoadingBarPanel.png");
    loadingPanel->setPosition(rel.x + 512, rel.y + 180);
    // Panel and bar start flattened to zero height, which keeps them unseen until loadAsset()
    // scales them open.
    loadingPanel->setScale(1, 0);
    addChild(loadingPanel);

    loadingBar = eng::ProgressBar::create(picture("LoadingBar.png"));
    loadingBar->setPosition(rel.x + 512, rel.y + 180);
    loadingBar->setPercentage(0);
    loadingBar->setType(eng::ProgressBar::Type::Bar);
    // With the midpoint at the left and change on x only, the bar fills from left to right.
    loadingBar->setMidpoint({0, 0});
    loadingBar->setChangeRate({1, 0});
    loadingBar->setScale(1, 0);
    addChild(loadingBar);

    // Resolves the font as KipraApp's kFont part does, so the face opened there is the one used
    // here.
    statusText = eng::Label::createWithSystemFont("", PictureLanguage::resolve("", kStatusFont), 20, {},
                                                  eng::HAlign::Center, eng::VAlign::Center);
    statusText->setPosition(rel.x + 512, 180);
    statusText->setTextColor({127, 127, 127, 255});
    addChild(statusText, 25);
}

void SceneSplash::stepA() {
    // The text shows for the quarter second until stepB() hides it.
    if (!eng::SettingsStore::getBool(kAssetLoaded, false)) statusText->setText("Initializing...");
}

void SceneSplash::stepB() {
    statusText->setVisible(false);
    // Only refreshes the resource root from the store; the result is not needed here.
    (void)NuvikRes::getResourcesPath();
    loadAsset();
}

void SceneSplash::update(float) {
    if (NuvikRes::getUnzIsDone()) {
        unscheduleUpdate();
        statusText->setVisible(false);
        eng::SettingsStore::setBool(kAssetLoaded, true);
        loadAsset();
    } else {
        statusText->setText("Preparing for first use " + NuvikRes::getUnzipProgress());
    }
}

void SceneSplash::loadAsset() {
    statusText->setVisible(false);
    for (eng::Node* n : {static_cast<eng::Node*>(loadingPanel), static_cast<eng::Node*>(loadingBar)})
        n->runAction(eng::Ease::sineOut(eng::ScaleTo::create(0.15f, 1.0f)));
    // Five sequences run side by side, each setting one step of the bar: 20 percent at 0.16
    // seconds, just after the 0.15 second opening, up to 100 at 0.20. Only the last one goes on to
    // finish(), 0.2 seconds later, so the full bar is seen and the scene is replaced once.
    for (int k = 0; k < 5; ++k) {
        const float percent = (100.0f / 5) * static_cast<float>(k + 1);
        std::vector<eng::Action*> steps = {
            eng::Delay::create(0.16f + 0.01f * static_cast<float>(k)),
            eng::Call::create([this, percent](eng::Node*) { loadingBar->setPercentage(percent); })};
        if (k == 4) {
            steps.push_back(eng::Delay::create(0.2f));
            steps.push_back(eng::Call::create([this](eng::Node*) { finish(); }));
        }
        runAction(eng::Sequence::create(steps));
    }
}

void SceneSplash::finish() {
    // Gives back the jingle preloaded in init(), with the same flag. The delays put this at least
    // 3.8 seconds after the jingle was started.
    NuvikAudio::unloadEffect(kJingle, true);
    eng::Director::replaceScene(SceneLoading::scene(), eng::Transition::fade(0.25f));
}

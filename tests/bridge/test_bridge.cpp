// The bridge, analytics and ad mediation against the recording Java doubles in a VM running
// in checked-JNI mode: what each native operation makes the host see, and what comes back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "Recorder.h"
#include "advertising/NuvikAds.h"
#include "advertising/NuvikAdsListener.h"
#include "app/CreativeWrapperListener.h"
#include "app/GlobalVarBridge.h"
#include "app/HostBridge.h"
#include "app/HostLifecycle.h"
#include "app/NuvikAnalytics.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioPlayer.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/jni/JvmHost.h"
#include "engine/platform/AlertBox.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/UrlOpener.h"
#include "services/NuvikAudio.h"

using namespace eng;

namespace {

// CW and PG are whole class names in the slash form JNI uses, while L is only a package prefix
// ending in a slash, so a class name has to follow it. The expected strings in both tables are
// built from these and compared exactly, so changing one moves every row that uses it.
const std::string CW = "com/nuvikworks/wrapper/CreativeWrapper";
const std::string PG = "com/nuvikworks/wrapper/CreativePlayGames";
// The jniShareUrl row joins this prefix to CreativeWrapper, which gives
// com/nuvikworks/library/CreativeWrapper. That is a different class from CW, although the short
// name is the same.
const std::string L = "com/nuvikworks/library/";

// Booleans become the same words the tables use for answers, so a row can compare a bool result as
// text like any other type.
std::string B(bool b) {
    return b ? "true" : "false";
}

// The state under test is static and shared by the whole process: the recorder, the ad flags, the
// lifecycle hooks, the log and the event stream. The fixture therefore resets it around each test.
// BuildSettings, Files, Director and the audio classes are not covered here, so a test that
// changes them has to put them back itself.
class BridgeTest : public ::testing::Test {
  protected:
    // Clearing the log matters because some tests demand an empty log or an exact number of lines.
    // Clearing the VM output limits the check in TearDown to what this test caused. Recording is
    // started last, after the stream has been reset.
    void SetUp() override {
        rec::clear();
        NuvikAds::reset();
        HostLifecycle::reset();
        Log::clear();
        JvmHost::clearOutput();
        EventStream::reset();
        EventStream::startRecording();
    }
    void TearDown() override {
        // In checked mode the VM prints a line with WARNING when native code misuses JNI, for
        // example by making a call while an exception is pending. Such misuse often still returns
        // the right value, so this search fails tests whose own expectations all passed.
        const std::string out = JvmHost::output();
        // A non-fatal EXPECT lets the resets below run after a complaint, so one failing test does
        // not leave its state to the next.
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << "the VM complained:\n" << out;
        EventStream::reset();
        NuvikAds::reset();
        HostLifecycle::reset();
    }
};

// One row per native operation: the answer the double gives, the call, the host call(s) the
// double saw, and the converted result.
struct Row {
    // Shown through SCOPED_TRACE when a check fails, which is how a failure inside the loop is
    // tied to its row.
    const char* name;
    // Written as Class.method without the package, and with the host's method name, which can
    // differ from the native one: isInternetAvailable is answered under
    // CreativeWrapper.hasInternetAccess. Empty means that no answer is prepared.
    std::string answerKey;
    // The answer is given as text whatever the Java return type is. Two values are special:
    // "!null" makes a string method return null, and "!throw" makes the method throw.
    std::string answer;
    // Runs the native operation and turns its result into text, so that calls returning void,
    // bool, int, float and string fit in one table.
    std::function<std::string()> call;
    // Each entry is the class, the method, the JNI signature and the arguments in brackets, parted
    // by spaces, as in "... showToast (Ljava/lang/String;I)V [\"Halo\",2]". Since the signature is
    // part of the text, a call to the wrong overload fails as well.
    std::vector<std::string> seen;
    // The text that call must return, with "-" standing for an operation that returns nothing.
    std::string result;
};

// Adapts a void operation to Row::call. A plain function can be passed by name, while one with
// arguments needs a small lambda around it.
std::string none(const std::function<void()>& f) {
    f();
    return "-";
}

// To cover a new operation, add a row here; the test below needs no change. Native and host names
// are not always alike: copyScreenshot must arrive as copyFileToSD, exitApp as exit, and
// showInterstitial and showCrossPromotion both as showCrossInterstitial. The last row, jniGetName,
// has an empty list because it must give an empty string without asking the host.
std::vector<Row> bridgeRows() {
    // Float rows pass both sides through std::to_string, and 512.5 and 1.25 have exact binary
    // forms, so no rounding can upset the comparison. The null row compares the size, so a null
    // Java string must come back as an empty std::string of size 0.
    return {
        {"showMore", "", "", [] { return none(showMore); }, {CW + " showMore ()V []"}, "-"},
        {"showRate", "", "", [] { return none(showRate); }, {CW + " showRate ()V []"}, "-"},
        {"showMail", "", "", [] { return none(showMail); }, {CW + " showMail ()V []"}, "-"},
        {"isTablet",
         "CreativeWrapper.isTablet",
         "true",
         [] { return B(isTablet()); },
         {CW + " isTablet ()Z []"},
         "true"},
        {"isTablet unanswered", "", "", [] { return B(isTablet()); }, {CW + " isTablet ()Z []"}, "false"},
        {"getDeviceCapabilityCode",
         "CreativeWrapper.getDeviceCapabilityCode",
         "1",
         [] { return std::to_string(getDeviceCapabilityCode()); },
         {CW + " getDeviceCapabilityCode ()I []"},
         "1"},
        {"getPackageName",
         "CreativeWrapper.getPackageName",
         "com.nuvikworks.kipra",
         [] { return getPackageName(); },
         {CW + " getPackageName ()Ljava/lang/String; []"},
         "com.nuvikworks.kipra"},
        {"getPackageName null",
         "CreativeWrapper.getPackageName",
         "!null",
         [] { return std::to_string(getPackageName().size()); },
         {CW + " getPackageName ()Ljava/lang/String; []"},
         "0"},
        {"getVersionSDK",
         "CreativeWrapper.getVersionSDK",
         "33",
         [] { return std::to_string(getVersionSDK()); },
         {CW + " getVersionSDK ()I []"},
         "33"},
        {"isInternetAvailable",
         "CreativeWrapper.hasInternetAccess",
         "true",
         [] { return B(isInternetAvailable()); },
         {CW + " hasInternetAccess ()Z []"},
         "true"},
        {"getUUID",
         "CreativeWrapper.getUUID",
         "0b5e-77",
         [] { return getUUID(); },
         {CW + " getUUID ()Ljava/lang/String; []"},
         "0b5e-77"},
        {"getCountry",
         "CreativeWrapper.getCountry",
         "ID",
         [] { return getCountry(); },
         {CW + " getCountry ()Ljava/lang/String; []"},
         "ID"},
        {"displayToast",
         "",
         "",
         [] { return none([] { displayToast("Halo", 2); }); },
         {CW + " showToast (Ljava/lang/String;I)V [\"Halo\",2]"},
         "-"},
        {"openOtherApps",
         "",
         "",
         [] { return none([] { openOtherApps("com.nuvikworks.other"); }); },
         {CW + " openOtherApp (Ljava/lang/String;)V [\"com.nuvikworks.other\"]"},
         "-"},
        {"getStringFromURL",
         "CreativeWrapper.getStringFromURL",
         "{\"a\":1}",
         [] { return getStringFromURL("https://example.test/x"); },
         {CW + " getStringFromURL (Ljava/lang/String;)Ljava/lang/String; [\"https://example.test/x\"]"},
         "{\"a\":1}"},
        {"isAppInstalled",
         "CreativeWrapper.isAppInstalled",
         "true",
         [] { return B(isAppInstalled("com.a.b")); },
         {CW + " isAppInstalled (Ljava/lang/String;)Z [\"com.a.b\"]"},
         "true"},
        {"showLoadingDialog",
         "",
         "",
         [] { return none([] { showLoadingDialog("Judul", "Pesan"); }); },
         {CW + " showLoadingDialog (Ljava/lang/String;Ljava/lang/String;)V [\"Judul\",\"Pesan\"]"},
         "-"},
        {"hideLoadingDialog",
         "",
         "",
         [] { return none(hideLoadingDialog); },
         {CW + " hideLoadingDialog ()V []"},
         "-"},
        {"getAvailableMemory",
         "CreativeWrapper.getAvailableMemory",
         "512.5",
         [] { return std::to_string(getAvailableMemory()); },
         {CW + " getAvailableMemory ()F []"},
         std::to_string(512.5f)},
        {"showDialogUpdate",
         "",
         "",
         [] { return none([] { showDialogUpdate(true); }); },
         {CW + " showDialogUpdate (Z)V [true]"},
         "-"},
        {"copyScreenshot",
         "",
         "",
         [] { return none([] { copyScreenshot("/data/shot.png", "shot.png"); }); },
         {CW + " copyFileToSD (Ljava/lang/String;Ljava/lang/String;)V [\"/data/shot.png\",\"shot.png\"]"},
         "-"},
        {"exitApp", "", "", [] { return none(exitApp); }, {CW + " exit ()V []"}, "-"},
        {"getSoundDuration",
         "CreativeWrapper.getSoundDuration",
         "1.25",
         [] { return std::to_string(getSoundDuration("sfx/touch.ogg")); },
         {CW + " getSoundDuration (Ljava/lang/String;)F [\"sfx/touch.ogg\"]"},
         std::to_string(1.25f)},
        {"isGPGSignedIn",
         "CreativePlayGames.getSignedInGPGS",
         "true",
         [] { return B(isGPGSignedIn()); },
         {PG + " getSignedInGPGS ()Z []"},
         "true"},
        {"GPGOpenLeaderboard",
         "",
         "",
         [] { return none(GPGOpenLeaderboard); },
         {PG + " getLeaderboardGPGS ()V []"},
         "-"},
        {"GPGSubmitScore",
         "",
         "",
         [] { return none([] { GPGSubmitScore(120, "lb_quiz"); }); },
         {PG + " submitScoreGPGS (ILjava/lang/String;)V [120,\"lb_quiz\"]"},
         "-"},
        {"GPGGetPlayerName",
         "CreativePlayGames.getPlayerNameGPGS",
         "Ani",
         [] { return GPGGetPlayerName(); },
         {PG + " getPlayerNameGPGS ()Ljava/lang/String; []"},
         "Ani"},
        {"GPGIsScoreLoaded",
         "CreativePlayGames.isScoreLoaded",
         "true",
         [] { return B(GPGIsScoreLoaded("lb")); },
         {PG + " isScoreLoaded (Ljava/lang/String;)Z [\"lb\"]"},
         "true"},
        {"GPGGetScore",
         "CreativePlayGames.getScore",
         "77",
         [] { return std::to_string(GPGGetScore("lb")); },
         {PG + " getScore (Ljava/lang/String;)I [\"lb\"]"},
         "77"},
        {"loginFB", "", "", [] { return none(loginFB); }, {L + "FacebookWrapper login ()V []"}, "-"},
        {"showBanner",
         "",
         "",
         [] { return none(showBanner); },
         {L + "VmaxBannerWrapperNoAPI showBanner ()V []"},
         "-"},
        {"hideBanner",
         "",
         "",
         [] { return none(hideBanner); },
         {L + "VmaxBannerWrapperNoAPI hideBanner ()V []"},
         "-"},
        {"changeBannerToTop",
         "",
         "",
         [] { return none(changeBannerToTop); },
         {L + "VmaxBannerWrapperNoAPI changeBannerToTop ()V []"},
         "-"},
        {"changeBannerToBottom",
         "",
         "",
         [] { return none(changeBannerToBottom); },
         {L + "VmaxBannerWrapperNoAPI changeBannerToBottom ()V []"},
         "-"},
        {"showInterstitial",
         "",
         "",
         [] { return none(showInterstitial); },
         {L + "ChartboostWrapper showCrossInterstitial ()V []"},
         "-"},
        {"showCrossPromotion",
         "",
         "",
         [] { return none(showCrossPromotion); },
         {L + "ChartboostWrapper showCrossInterstitial ()V []"},
         "-"},
        {"showInterstitialID",
         "",
         "",
         [] { return none(showInterstitialID); },
         {L + "ChartboostWrapper showInterstitialID ()V []"},
         "-"},
        {"showInterstitialEN",
         "",
         "",
         [] { return none(showInterstitialEN); },
         {L + "ChartboostWrapper showInterstitialEN ()V []"},
         "-"},
        {"showInterstitialVideo",
         "",
         "",
         [] { return none(showInterstitialVideo); },
         {L + "VmaxInterstitialVideoWrapper showInterstitialVideo ()V []"},
         "-"},
        {"isInterstitialVideoAvailable",
         "VmaxInterstitialVideoWrapper.isInterstitialVideoAvailable",
         "true",
         [] { return B(isInterstitialVideoAvailable()); },
         {L + "VmaxInterstitialVideoWrapper isInterstitialVideoAvailable ()Z []"},
         "true"},
        {"showCloseAds",
         "",
         "",
         [] { return none(showCloseAds); },
         {L + "VmaxInterstitialWrapper showInterstitial ()V []"},
         "-"},
        {"showCloseAdsMust",
         "",
         "",
         [] { return none(showCloseAdsMust); },
         {L + "VmaxInterstitialWrapper showInterstitialMust ()V []"},
         "-"},
        {"showBannerAdmob",
         "",
         "",
         [] { return none(showBannerAdmob); },
         {L + "AdMobBannerWrapper showBanner ()V []"},
         "-"},
        {"hideBannerAdmob",
         "",
         "",
         [] { return none(hideBannerAdmob); },
         {L + "AdMobBannerWrapper hideBanner ()V []"},
         "-"},
        {"showInterstitialAdmob",
         "",
         "",
         [] { return none(showInterstitialAdmob); },
         {L + "AdMobInterstitialAdsWrapper showInterstitialAds ()V []"},
         "-"},
        {"isRewardVideoAvailable",
         "AdMobRewardedVideoWrapper.isRewardedVideoLoaded",
         "true",
         [] { return B(isRewardVideoAvailable()); },
         {L + "AdMobRewardedVideoWrapper isRewardedVideoLoaded ()Z []"},
         "true"},
        {"showRewardVideo",
         "",
         "",
         [] { return none(showRewardVideo); },
         {L + "AdMobRewardedVideoWrapper showRewardedVideo ()V []"},
         "-"},
        {"isTriggeredAdsReady",
         "AdMobTriggeredAdsWrapper.isTriggeredAdsReady",
         "true",
         [] { return B(isTriggeredAdsReady()); },
         {L + "AdMobTriggeredAdsWrapper isTriggeredAdsReady ()Z []"},
         "true"},
        {"showTriggeredAds",
         "",
         "",
         [] { return none(showTriggeredAds); },
         {L + "AdMobTriggeredAdsWrapper showTriggeredAds ()V []"},
         "-"},
        // Analytics, free and through NuvikAnalytics.
        {"logScreen",
         "",
         "",
         [] { return none([] { logScreen("SceneMenu"); }); },
         {L + "FirebaseWrapper logScreen (Ljava/lang/String;)V [\"SceneMenu\"]"},
         "-"},
        {"logAction",
         "",
         "",
         [] { return none([] { logAction("menu", "play"); }); },
         {L + "FirebaseWrapper logEvent (Ljava/lang/String;Ljava/lang/String;)V [\"menu\",\"play\"]"},
         "-"},
        {"logScreenGA",
         "",
         "",
         [] { return none([] { logScreenGA("SceneBye"); }); },
         {L + "AnalyticsWrapper logScreen (Ljava/lang/String;)V [\"SceneBye\"]"},
         "-"},
        {"logEventGA",
         "",
         "",
         [] { return none([] { logEventGA("quiz", "end"); }); },
         {L + "AnalyticsWrapper logEvent (Ljava/lang/String;Ljava/lang/String;)V [\"quiz\",\"end\"]"},
         "-"},
        {"NuvikAnalytics::logScreen",
         "",
         "",
         [] { return none([] { NuvikAnalytics::logScreen("SceneResult"); }); },
         {L + "FirebaseWrapper logScreen (Ljava/lang/String;)V [\"SceneResult\"]"},
         "-"},
        {"NuvikAnalytics::logAction",
         "",
         "",
         [] { return none([] { NuvikAnalytics::logAction("a", "b"); }); },
         {L + "FirebaseWrapper logEvent (Ljava/lang/String;Ljava/lang/String;)V [\"a\",\"b\"]"},
         "-"},
        {"NuvikAnalytics::logEvent",
         "",
         "",
         [] { return none([] { NuvikAnalytics::logEvent("level_up"); }); },
         {L + "FirebaseWrapper logCustom (Ljava/lang/String;)V [\"level_up\"]"},
         "-"},
        {"NuvikAnalytics::addEvent text",
         "",
         "",
         [] { return none([] { NuvikAnalytics::addEvent("benua", "Asia"); }); },
         {L + "FirebaseWrapper addToBundle (Ljava/lang/String;Ljava/lang/String;)V [\"benua\",\"Asia\"]"},
         "-"},
        {"NuvikAnalytics::addEvent int",
         "",
         "",
         [] { return none([] { NuvikAnalytics::addEvent("score", 90); }); },
         {L + "FirebaseWrapper addToBundle (Ljava/lang/String;I)V [\"score\",90]"},
         "-"},
        // GlobalVar wrappers that forward.
        {"jniShowMore",
         "",
         "",
         [] { return none(GlobalVarBridge::jniShowMore); },
         {CW + " showMore ()V []"},
         "-"},
        {"jniShowRate",
         "",
         "",
         [] { return none(GlobalVarBridge::jniShowRate); },
         {CW + " showRate ()V []"},
         "-"},
        {"jniShowMail",
         "",
         "",
         [] { return none(GlobalVarBridge::jniShowMail); },
         {CW + " showMail ()V []"},
         "-"},
        {"jniIsTablet",
         "CreativeWrapper.isTablet",
         "true",
         [] { return B(GlobalVarBridge::jniIsTablet()); },
         {CW + " isTablet ()Z []"},
         "true"},
        {"jniGetDeviceCapabilityCode",
         "CreativeWrapper.getDeviceCapabilityCode",
         "2",
         [] { return std::to_string(GlobalVarBridge::jniGetDeviceCapabilityCode()); },
         {CW + " getDeviceCapabilityCode ()I []"},
         "2"},
        {"jniGetPackageName",
         "CreativeWrapper.getPackageName",
         "p.q",
         [] { return GlobalVarBridge::jniGetPackageName(); },
         {CW + " getPackageName ()Ljava/lang/String; []"},
         "p.q"},
        {"jniGetSDKVersionInt",
         "CreativeWrapper.getVersionSDK",
         "21",
         [] { return std::to_string(GlobalVarBridge::jniGetSDKVersionInt()); },
         {CW + " getVersionSDK ()I []"},
         "21"},
        {"jniGetAndroidSDKVersion",
         "CreativeWrapper.getVersionSDK",
         "22",
         [] { return std::to_string(GlobalVarBridge::jniGetAndroidSDKVersion()); },
         {CW + " getVersionSDK ()I []"},
         "22"},
        {"jniHasInternet",
         "CreativeWrapper.hasInternetAccess",
         "true",
         [] { return B(GlobalVarBridge::jniHasInternet()); },
         {CW + " hasInternetAccess ()Z []"},
         "true"},
        {"jniGetUUID",
         "CreativeWrapper.getUUID",
         "u-1",
         [] { return GlobalVarBridge::jniGetUUID(); },
         {CW + " getUUID ()Ljava/lang/String; []"},
         "u-1"},
        {"jniGetCountry",
         "CreativeWrapper.getCountry",
         "SG",
         [] { return GlobalVarBridge::jniGetCountry(); },
         {CW + " getCountry ()Ljava/lang/String; []"},
         "SG"},
        {"jniDisplayToast",
         "",
         "",
         [] { return none([] { GlobalVarBridge::jniDisplayToast("Tunggu", 1); }); },
         {CW + " showToast (Ljava/lang/String;I)V [\"Tunggu\",1]"},
         "-"},
        {"jniOpenOtherApps",
         "",
         "",
         [] { return none([] { GlobalVarBridge::jniOpenOtherApps("x.y"); }); },
         {CW + " openOtherApp (Ljava/lang/String;)V [\"x.y\"]"},
         "-"},
        {"jniGetStringFromURL",
         "CreativeWrapper.getStringFromURL",
         "ok",
         [] { return GlobalVarBridge::jniGetStringFromURL("http://h/p"); },
         {CW + " getStringFromURL (Ljava/lang/String;)Ljava/lang/String; [\"http://h/p\"]"},
         "ok"},
        {"jniShowLoadingDialog",
         "",
         "",
         [] { return none([] { GlobalVarBridge::jniShowLoadingDialog("T", "M"); }); },
         {CW + " showLoadingDialog (Ljava/lang/String;Ljava/lang/String;)V [\"T\",\"M\"]"},
         "-"},
        {"jniHideLoadingDialog",
         "",
         "",
         [] { return none(GlobalVarBridge::jniHideLoadingDialog); },
         {CW + " hideLoadingDialog ()V []"},
         "-"},
        {"jniShareUrl",
         "",
         "",
         [] { return none([] { GlobalVarBridge::jniShareUrl("Ayo main!"); }); },
         {L + "CreativeWrapper shareText (Ljava/lang/String;)V [\"Ayo main!\"]"},
         "-"},
        {"jniGetName", "", "", [] { return std::to_string(GlobalVarBridge::jniGetName().size()); }, {}, "0"},
    };
}

// Each row is checked in three ways: the converted result, the calls the double recorded, and the
// host events the native side published. A call that reached Java but was not published, or was
// published twice, fails the last check.
TEST_F(BridgeTest, EveryOperationReachesItsHostMethodWithItsArgumentsAndResult) {
    for (const Row& r : bridgeRows()) {
        SCOPED_TRACE(r.name);
        // Drops the calls and prepared answers of the previous row. Without it, the "true"
        // prepared for isTablet would still be there for the "isTablet unanswered" row, which
        // expects the default false.
        rec::clear();
        if (!r.answerKey.empty()) rec::answer(r.answerKey, r.answer);
        // The recorder's own set-up calls also go through the host and leave events, so the stream
        // is emptied after them and just before the operation runs.
        EventStream::clearRecorded();
        EXPECT_EQ(r.call(), r.result);
        // The calls are taken after the operation has run, and the whole list is compared, so an
        // extra call or a changed order fails just as a missing call does.
        EXPECT_EQ(rec::take(), r.seen);
        // One host event per call the double saw (the take itself adds the last one).
        auto events = EventStream::recorded("host");
        // Counts the events that belong to the operation, leaving out those of the recorder class.
        // A getPackageName row has to end with 1, and jniGetName with 0.
        size_t own = 0;
        for (const auto& e : events)
            if (e["class"] != rec::kRecorder) {
                ++own;
                EXPECT_EQ(e["found"], true);
            }
        EXPECT_EQ(own, r.seen.size());
    }
    // No row may log anything, not even the null and unanswered ones. The message after << is
    // evaluated only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

// Sharing takes two host calls in a fixed order: the package name is fetched first, then joined to
// the prefix and sent. Nothing is put between the two parts, so the prefix must itself end in
// whatever the address needs, here "id=".
TEST_F(BridgeTest, ShareAppSendsThePrefixImmediatelyFollowedByThePackageName) {
    BuildSettings::set("store.prefix", "https://store.test/app?id=");
    rec::answer("CreativeWrapper.getPackageName", "com.nuvikworks.kipra");
    GlobalVarBridge::jniShareApp();
    EXPECT_EQ(
        rec::take(),
        (std::vector<std::string>{
            CW + " getPackageName ()Ljava/lang/String; []",
            CW + " shareText (Ljava/lang/String;)V [\"https://store.test/app?id=com.nuvikworks.kipra\"]"}));
    // The fixture does not reset BuildSettings, so the prefix would otherwise stay set for later
    // tests.
    BuildSettings::reset();
}

// The native wrapper takes only a file name. The host must receive two arguments, the full source
// path and the bare name.
TEST_F(BridgeTest, CopyScreenshotJoinsTheWritableFolderAndTheName) {
    // The process id in the folder name keeps test processes running at the same time from
    // sharing, and then deleting, one folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("kb_bridge_writable_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Files::setWritablePath(dir.string());
    GlobalVarBridge::jniCopyScreenshot("shot.png");
    // The folder is read back from Files instead of being taken from dir, and the name is added
    // without a separator. The expected text thus follows the form in which Files reports the
    // folder, including how it ends.
    const std::string full = Files::writablePath() + "shot.png";
    // "shot.png" has 8 characters, so the last match has to start 8 before the end.
    ASSERT_EQ(full.rfind("shot.png"), full.size() - 8);
    EXPECT_EQ(rec::take(),
              (std::vector<std::string>{CW + " copyFileToSD (Ljava/lang/String;Ljava/lang/String;)V [\"" +
                                        full + "\",\"shot.png\"]"}));
    // The setting is undone before the folder is removed, so Files does not go on pointing at a
    // folder that is gone.
    Files::reset();
    std::filesystem::remove_all(dir);
}

// Opening a page must stay inside the engine: the address shows up as a "url" event and the Java
// double sees nothing. Each page has its own address, so two wrappers reading each other's setting
// would be noticed.
TEST_F(BridgeTest, UrlWrappersUseTheEngineOpenerAndTheConfiguredPagesWithoutAHostCall) {
    BuildSettings::set("page.facebook", "https://fb.test/nuvik");
    BuildSettings::set("page.instagram", "https://ig.test/nuvik");
    BuildSettings::set("page.twitter", "https://tw.test/nuvik");
    BuildSettings::set("page.googleplus", "https://gp.test/nuvik");
    GlobalVarBridge::jniShowUrl("https://example.test/sticker");
    GlobalVarBridge::jniShowFB();
    GlobalVarBridge::jniShowInstagram();
    GlobalVarBridge::jniShowTwitter();
    GlobalVarBridge::jniShowGooglePlus();
    std::vector<std::string> urls;
    // Events come back in the order they were recorded, so the list can be compared with the order
    // of the five calls above.
    for (const auto& e : EventStream::recorded("url")) urls.push_back(e["url"]);
    EXPECT_EQ(urls, (std::vector<std::string>{"https://example.test/sticker", "https://fb.test/nuvik",
                                              "https://ig.test/nuvik", "https://tw.test/nuvik",
                                              "https://gp.test/nuvik"}));
    EXPECT_TRUE(rec::take().empty());
    BuildSettings::reset();
}

// jniExitApp takes another route than the free exitApp, whose row in the table expects a host call
// to exit. Here the work goes through the lifecycle hooks, audio first and then the director.
TEST_F(BridgeTest, ExitAppShutsAudioDownThenEndsTheDirectorWithoutAHostCall) {
    std::vector<std::string> order;
    // Only the two hooks that exit needs are filled in. They hold a reference to order, a local of
    // this test, so they must not be run after it ends; the reset in TearDown removes them.
    HostLifecycle::Hooks h;
    h.shutDownAudio = [&] { order.push_back("audio"); };
    h.endDirector = [&] { order.push_back("director"); };
    HostLifecycle::install(h);
    GlobalVarBridge::jniExitApp();
    EXPECT_EQ(order, (std::vector<std::string>{"audio", "director"}));
    EXPECT_TRUE(rec::take().empty());
}

// Covers one method of each return kind: boolean, string and int. A failed call must give false,
// an empty string or 0, and must not leave its exception pending, because the next JNI call would
// then be illegal and the checked VM would complain.
TEST_F(BridgeTest, AHostExceptionIsClearedLoggedOnceAndGivesTheDefault) {
    rec::answer("CreativeWrapper.isTablet", "!throw");
    rec::answer("CreativeWrapper.getPackageName", "!throw");
    rec::answer("CreativeWrapper.getDeviceCapabilityCode", "!throw");
    EXPECT_FALSE(GlobalVarBridge::jniIsTablet());
    EXPECT_EQ(GlobalVarBridge::jniGetPackageName(), "");
    EXPECT_EQ(GlobalVarBridge::jniGetDeviceCapabilityCode(), 0);
    const auto lines = Log::lines();
    // Three failed calls must give exactly three lines. The check is fatal because lines[0] is
    // read straight after it.
    ASSERT_EQ(lines.size(), 3u);
    // The line is made of the class in slash form, a dot and the method, followed by the
    // exception's own text with its type and message.
    EXPECT_EQ(
        lines[0],
        "JNI exception in com/nuvikworks/wrapper/CreativeWrapper.isTablet: java.lang.IllegalStateException: "
        "CreativeWrapper.isTablet failed on purpose");
    // And the host goes on answering.
    rec::answer("CreativeWrapper.isTablet", "true");
    // A fresh answer under the same key replaces "!throw". Getting true shows that the earlier
    // exception did not make the bridge give up on this method.
    EXPECT_TRUE(GlobalVarBridge::jniIsTablet());
}

// JNI's own UTF functions use modified UTF-8, which writes a NUL as two bytes and a character
// above U+FFFF as two three-byte surrogates. This test requires standard UTF-8 on the native side
// in both directions.
TEST_F(BridgeTest, HostTextWithEmojiAndNulComesBackWhole) {
    // The length is given because a plain C string would end at the NUL. The 7 bytes are "I", four
    // for the emoji, the NUL and "D"; without the length only the first 5 would be prepared and
    // compared.
    rec::answer("CreativeWrapper.getCountry", std::string("I\xF0\x9F\x87\xAE\0D", 7));
    EXPECT_EQ(GlobalVarBridge::jniGetCountry(), std::string("I\xF0\x9F\x87\xAE\0D", 7));
    // The byte FF can never occur in UTF-8, so it must arrive as the replacement character U+FFFD
    // while the text around it survives. The emoji U+1F600 arrives as the surrogate pair D83D
    // DE00, which the recorder prints as escapes.
    GlobalVarBridge::jniDisplayToast("bad \xFF byte \xF0\x9F\x98\x80", 0);
    // The recording still holds the getCountry call from above, so only the last entry is looked
    // at.
    EXPECT_EQ(rec::take().back(),
              CW + " showToast (Ljava/lang/String;I)V [\"bad \\ufffd byte \\ud83d\\ude00\",0]");
}

// ---- Ad mediation ----

struct AdCase {
    const char* name;
    // Put into NuvikAds::_AdServiceID before the operation runs. Going by the rows, 0 and 3 use
    // AdMob for banners, 1 uses Vmax and 2 uses Kidoz, while other numbers must lead to no call in
    // the operations that choose by service.
    int service;
    // Key and answer pairs as in Row. It is a list because one operation may ask more than one
    // wrapper. A readiness question without an answer here gets false.
    std::vector<std::pair<std::string, std::string>> answers;
    // May make several NuvikAds calls, or change its static fields first, when the behaviour
    // depends on what happened before.
    std::function<std::string()> op;
    // The host calls of the whole operation in order, including the readiness questions asked
    // before something is shown.
    std::vector<std::string> seen;
    std::string result;
};

// The rows fix how each service is mapped to its wrappers and when a second one is tried. With
// service 3 an interstitial asks AdMob first and turns to Kidoz only when AdMob says no. Readiness
// and showing differ: isInterstitialReady does ask Kidoz, whereas showInterstitial goes to Kidoz
// without asking.
std::vector<AdCase> adCases() {
    // These prefixes end in a space, so a method name and signature can be added directly to give
    // the recorder's format.
    const std::string admobB = L + "AdMobBannerWrapper ";
    const std::string vmaxB = L + "VmaxBannerWrapperNoAPI ";
    const std::string kidozB = L + "KidozBannerWrapper ";
    const std::string admobI = L + "AdMobInterstitialAdsWrapper ";
    const std::string vmaxI = L + "VmaxInterstitialWrapper ";
    const std::string kidozI = L + "KidozInterstitialAdsWrapper ";
    const std::string video = L + "VmaxInterstitialVideoWrapper ";
    const std::string trig = L + "AdMobTriggeredAdsWrapper ";
    // Builds an operation that gets past the skipped first interstitial, so the row sees what the
    // second one does. The inner lambda copies flag, because the parameter is gone by the time the
    // table runs the operation.
    auto showTwice = [](bool flag) {
        return [flag] {
            NuvikAds::showInterstitial(flag);  // the first of the process: skipped
            NuvikAds::showInterstitial(flag);
            return std::string("-");
        };
    };
    // Some rows prepare an answer that must not be used. For isBannerReady with services 0 and 1
    // the double would say true, yet the result must be false with no call, which proves that the
    // host was not asked.
    return {
        {"showBanner s3: hide then show",
         3,
         {},
         [] { return none(NuvikAds::showBanner); },
         {admobB + "hideBanner ()V []", admobB + "showBanner ()V []"},
         "-"},
        {"showBanner s1",
         1,
         {},
         [] { return none(NuvikAds::showBanner); },
         {vmaxB + "hideBanner ()V []", vmaxB + "showBanner ()V []"},
         "-"},
        {"showBanner s2",
         2,
         {},
         [] { return none(NuvikAds::showBanner); },
         {kidozB + "hideBanner ()V []", kidozB + "showBanner ()V []"},
         "-"},
        {"showBanner s0",
         0,
         {},
         [] { return none(NuvikAds::showBanner); },
         {admobB + "hideBanner ()V []", admobB + "showBanner ()V []"},
         "-"},
        {"showBanner other service", 7, {}, [] { return none(NuvikAds::showBanner); }, {}, "-"},
        {"hideBanner s3",
         3,
         {},
         [] { return none(NuvikAds::hideBanner); },
         {admobB + "hideBanner ()V []"},
         "-"},
        {"setBannerToTop s2",
         2,
         {},
         [] { return none(NuvikAds::setBannerToTop); },
         {kidozB + "changeBannerToTop ()V []"},
         "-"},
        {"setBannerToBottom s1",
         1,
         {},
         [] { return none(NuvikAds::setBannerToBottom); },
         {vmaxB + "changeBannerToBottom ()V []"},
         "-"},
        {"setBannerToBottom other", -1, {}, [] { return none(NuvikAds::setBannerToBottom); }, {}, "-"},
        {"backdrop s3",
         3,
         {},
         [] { return none([] { NuvikAds::setBannerBackdropVisible(true); }); },
         {admobB + "setBackdropVisibility (Z)V [true]"},
         "-"},
        {"backdrop s0",
         0,
         {},
         [] { return none([] { NuvikAds::setBannerBackdropVisible(false); }); },
         {admobB + "setBackdropVisibility (Z)V [false]"},
         "-"},
        {"backdrop s2",
         2,
         {},
         [] { return none([] { NuvikAds::setBannerBackdropVisible(true); }); },
         {kidozB + "setBackdropVisibility (Z)V [true]"},
         "-"},
        {"backdrop s1 does nothing",
         1,
         {},
         [] { return none([] { NuvikAds::setBannerBackdropVisible(true); }); },
         {},
         "-"},
        {"isBannerReady s3",
         3,
         {{"AdMobBannerWrapper.isBannerReady", "true"}},
         [] { return B(NuvikAds::isBannerReady()); },
         {admobB + "isBannerReady ()Z []"},
         "true"},
        {"isBannerReady s2",
         2,
         {{"KidozBannerWrapper.isBannerReady", "true"}},
         [] { return B(NuvikAds::isBannerReady()); },
         {kidozB + "isBannerReady ()Z []"},
         "true"},
        {"isBannerReady s0 without a host call",
         0,
         {{"AdMobBannerWrapper.isBannerReady", "true"}},
         [] { return B(NuvikAds::isBannerReady()); },
         {},
         "false"},
        {"isBannerReady s1 without a host call",
         1,
         {{"VmaxBannerWrapperNoAPI.isBannerReady", "true"}},
         [] { return B(NuvikAds::isBannerReady()); },
         {},
         "false"},
        {"isInterstitialReady s0",
         0,
         {{"AdMobInterstitialAdsWrapper.isInterstitialReady", "true"}},
         [] { return B(NuvikAds::isInterstitialReady()); },
         {admobI + "isInterstitialReady ()Z []"},
         "true"},
        {"isInterstitialReady s1",
         1,
         {{"VmaxInterstitialWrapper.isInterstitialReady", "true"}},
         [] { return B(NuvikAds::isInterstitialReady()); },
         {vmaxI + "isInterstitialReady ()Z []"},
         "true"},
        {"isInterstitialReady s2",
         2,
         {},
         [] { return B(NuvikAds::isInterstitialReady()); },
         {kidozI + "isInterstitialReady ()Z []"},
         "false"},
        {"isInterstitialReady s3 AdMob ready: Kidoz not asked",
         3,
         {{"AdMobInterstitialAdsWrapper.isInterstitialReady", "true"}},
         [] { return B(NuvikAds::isInterstitialReady()); },
         {admobI + "isInterstitialReady ()Z []"},
         "true"},
        {"isInterstitialReady s3 falls back to Kidoz's answer",
         3,
         {{"KidozInterstitialAdsWrapper.isInterstitialReady", "true"}},
         [] { return B(NuvikAds::isInterstitialReady()); },
         {admobI + "isInterstitialReady ()Z []", kidozI + "isInterstitialReady ()Z []"},
         "true"},
        {"isInterstitialReady other", 9, {}, [] { return B(NuvikAds::isInterstitialReady()); }, {}, "false"},
        {"first showInterstitial makes no host call",
         3,
         {},
         [] { return none([] { NuvikAds::showInterstitial(false); }); },
         {},
         "-"},
        {"second showInterstitial s3, AdMob ready",
         3,
         {{"AdMobInterstitialAdsWrapper.isInterstitialReady", "true"}},
         showTwice(false),
         {admobI + "isInterstitialReady ()Z []", admobI + "showInterstitialAds (Z)V [false]"},
         "-"},
        {"second showInterstitial(true) s3, AdMob not ready: Kidoz without asking",
         3,
         {},
         showTwice(true),
         {admobI + "isInterstitialReady ()Z []", kidozI + "showInterstitialAds (Z)V [true]"},
         "-"},
        {"second showInterstitial s0",
         0,
         {},
         showTwice(true),
         {admobI + "showInterstitialAds (Z)V [true]"},
         "-"},
        {"second showInterstitial s1 (flag not passed)",
         1,
         {},
         showTwice(true),
         {vmaxI + "showInterstitial ()V []"},
         "-"},
        {"second showInterstitial s2",
         2,
         {},
         showTwice(false),
         {kidozI + "showInterstitialAds (Z)V [false]"},
         "-"},
        {"second showInterstitial other", 4, {}, showTwice(false), {}, "-"},
        {"cross interstitial on the 2nd and 4th of four",
         3,
         {},
         [] {
             // Collects the numbers of the rounds in which something reached the host. With calls
             // on the second and fourth round this becomes "24", and the counter adds "/4".
             std::string shown;
             for (int i = 1; i <= 4; ++i) {
                 NuvikAds::showCrossInterstitial();
                 // Taking the calls in each round is what ties them to that round. It also empties
                 // the recording, which is why this row expects no calls at the end although two
                 // were made.
                 if (!rec::take().empty()) shown += std::to_string(i);
             }
             return shown + "/" + std::to_string(NuvikAds::_crossInterstitialCounter);
         },
         {},
         "24/4"},
        {"triggered ads always AdMob",
         8,
         {{"AdMobTriggeredAdsWrapper.isTriggeredAdsReady", "true"}},
         [] {
             // The readiness result is kept in a variable so that the question surely comes before
             // the show call, in the order the row expects. Service 8 has no wrapper of its own,
             // which shows that the service number plays no part here.
             const bool r = NuvikAds::isTriggeredAdsReady();
             NuvikAds::showTriggeredAds();
             return B(r);
         },
         {trig + "isTriggeredAdsReady ()Z []", trig + "showTriggeredAds ()V []"},
         "true"},
        {"video available s1",
         1,
         {{"VmaxInterstitialVideoWrapper.isInterstitialVideoAvailable", "true"}},
         [] { return B(NuvikAds::isInterstitialVideoAvailable()); },
         {video + "isInterstitialVideoAvailable ()Z []"},
         "true"},
        {"video available s0 is the interstitial's",
         0,
         {{"AdMobInterstitialAdsWrapper.isInterstitialReady", "true"}},
         [] { return B(NuvikAds::isInterstitialVideoAvailable()); },
         {admobI + "isInterstitialReady ()Z []"},
         "true"},
        {"video available other",
         5,
         {},
         [] { return B(NuvikAds::isInterstitialVideoAvailable()); },
         {},
         "false"},
        {"showInterstitialVideo s1 available",
         1,
         {{"VmaxInterstitialVideoWrapper.isInterstitialVideoAvailable", "true"}},
         [] { return none(NuvikAds::showInterstitialVideo); },
         {video + "isInterstitialVideoAvailable ()Z []", video + "showInterstitialVideo ()V []"},
         "-"},
        {"showInterstitialVideo s3 none ready: showInterstitial(true) once, reaching Kidoz",
         3,
         {},
         [] {
             // Clears the first-ad flag by hand, or the fallback interstitial would be skipped.
             // The trace is then: AdMob and Kidoz are both asked and say no,
             // showInterstitial(true) asks AdMob again, and Kidoz is told to show with true. That
             // makes four calls.
             NuvikAds::_isFirstAd = false;
             NuvikAds::showInterstitialVideo();
             return B(NuvikAds::_isFirstAd);
         },
         {admobI + "isInterstitialReady ()Z []", kidozI + "isInterstitialReady ()Z []",
          admobI + "isInterstitialReady ()Z []", kidozI + "showInterstitialAds (Z)V [true]"},
         "false"},
        {"showInterstitialVideo s3 unavailable at the start of the process is skipped",
         3,
         {},
         [] {
             // Here the flag keeps its value from the reset. Both wrappers are asked and say no,
             // then the fallback counts as the first interstitial and shows nothing. The "false"
             // returned below shows that this attempt used up the flag.
             NuvikAds::showInterstitialVideo();
             return B(NuvikAds::_isFirstAd);
         },
         {admobI + "isInterstitialReady ()Z []", kidozI + "isInterstitialReady ()Z []"},
         "false"},
    };
}

// Runs each row against freshly reset ad state, so rows do not depend on their order in the table.
TEST_F(BridgeTest, AdOperationsCallTheServicesWrappersInOrder) {
    for (const AdCase& c : adCases()) {
        SCOPED_TRACE(c.name);
        rec::clear();
        // Brings back the first-ad flag and the counter, which the rows change. Without it only
        // the first interstitial row would see the skip, and the cross interstitial count would
        // not start from zero.
        NuvikAds::reset();
        // Set after the reset, so that the reset cannot undo the choice.
        NuvikAds::_AdServiceID = c.service;
        for (const auto& [k, v] : c.answers) rec::answer(k, v);
        EXPECT_EQ(c.op(), c.result);
        EXPECT_EQ(rec::take(), c.seen);
    }
    // Unknown services such as 7, -1 and 9 must do nothing quietly: they neither call the host nor
    // write to the log.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

// _allowBanner holds what the program last asked for, not what is on the screen. It starts as
// true, hideBanner clears it, showBanner sets it, and moving the banner leaves it as it was. The
// late banner test below depends on this flag.
TEST_F(BridgeTest, TheBannerWishFollowsTheLastShowOrHide) {
    EXPECT_TRUE(NuvikAds::_allowBanner);
    NuvikAds::hideBanner();
    EXPECT_FALSE(NuvikAds::_allowBanner);
    NuvikAds::showBanner();
    EXPECT_TRUE(NuvikAds::_allowBanner);
    NuvikAds::setBannerToTop();
    EXPECT_TRUE(NuvikAds::_allowBanner);
}

// A banner asked for earlier can finish loading after the program has hidden it. The callback then
// has to look at the wish and hide again. This applies to the not-loaded callbacks too, and
// whichever class reports, the expected call is AdMob's hideBanner.
TEST_F(BridgeTest, ALateBannerAfterHideIsHiddenAgainFromAnyThread) {
    const std::string hide = L + "AdMobBannerWrapper hideBanner ()V []";
    struct Case {
        const char* cls;
        const char* method;
        // When true, the callback is fired from a separate Java thread. The native side then runs
        // on a thread other than the test's and must still be able to call back into Java from
        // there.
        bool onThread;
    } cases[] = {
        {"com/nuvikworks/library/AdMobBannerWrapper", "onBannerLoaded", false},
        {"com/nuvikworks/library/AdMobBannerWrapper", "onBannerNotLoaded", true},
        {"com/nuvikworks/library/KidozBannerWrapper", "onBannerLoaded", true},
        {"com/nuvikworks/library/KidozBannerWrapper", "onBannerNotLoaded", false},
        {"com/nuvikworks/library/InmobiBannerAdsWrapper", "onBannerLoaded", true},
        {"com/nuvikworks/library/InmobiBannerAdsWrapper", "onBannerNotLoaded", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + (c.onThread ? " on a Java thread" : ""));
        NuvikAds::hideBanner();
        // hideBanner makes a host call of its own. It is dropped here, so the single hide expected
        // below can only come from the callback.
        rec::take();
        EXPECT_EQ(rec::fire(c.cls, c.method, nullptr, c.onThread), "");
        EXPECT_EQ(rec::take(), std::vector<std::string>{hide});
        // Hiding again must leave the wish cleared, or the next late callback would let the banner
        // stay.
        EXPECT_FALSE(NuvikAds::_allowBanner);

        // The opposite case: once the banner is wanted, the same callback must make no host call
        // and must not change the wish.
        NuvikAds::showBanner();
        rec::take();
        EXPECT_EQ(rec::fire(c.cls, c.method, nullptr, c.onThread), "");
        EXPECT_TRUE(rec::take().empty());
        EXPECT_TRUE(NuvikAds::_allowBanner);
    }
}

// Checks the binding between Java and the native callbacks for each listed pair, first by symbol
// name and then by a real call from Java.
TEST_F(BridgeTest, EveryAdCallbackExportIsReachedFromJava) {
    // The Amazon class uses its own method names, onAmazonInterstitialShown and
    // onAmazonInterstitialDismissed, so the names cannot be formed from one pattern. A new
    // callback needs its pair added here.
    const std::pair<const char*, const char*> exports[] = {
        {"AdMobBannerWrapper", "onBannerLoaded"},
        {"InmobiBannerAdsWrapper", "onBannerLoaded"},
        {"KidozBannerWrapper", "onBannerLoaded"},
        {"AdMobBannerWrapper", "onBannerNotLoaded"},
        {"InmobiBannerAdsWrapper", "onBannerNotLoaded"},
        {"KidozBannerWrapper", "onBannerNotLoaded"},
        {"AdMobInterstitialAdsWrapper", "onInterstitialShown"},
        {"VmaxInterstitialWrapper", "onInterstitialShown"},
        {"ChartboostWrapper", "onInterstitialShown"},
        {"InmobiInterstitialAdsWrapper", "onInterstitialShown"},
        {"KidozInterstitialAdsWrapper", "onInterstitialShown"},
        {"AmazonInterstitialAdsWrapper", "onAmazonInterstitialShown"},
        {"AdMobInterstitialAdsWrapper", "onInterstitialDismissed"},
        {"VmaxInterstitialWrapper", "onInterstitialDismissed"},
        {"ChartboostWrapper", "onInterstitialDismissed"},
        {"InmobiInterstitialAdsWrapper", "onInterstitialDismissed"},
        {"KidozInterstitialAdsWrapper", "onInterstitialDismissed"},
        {"AmazonInterstitialAdsWrapper", "onAmazonInterstitialDismissed"},
    };
    for (const auto& [cls, method] : exports) {
        const std::string path = L + cls;
        SCOPED_TRACE(path + "." + method);
        // Exported under the name the VM binds a native method by, with C linkage.
        const std::string symbol = std::string("Java_com_nuvikworks_library_") + cls + "_" + method;
        // dlsym sees only dynamically exported symbols, so this also fails when the function
        // exists but is hidden or has a mangled C++ name.
        EXPECT_NE(dlsym(RTLD_DEFAULT, symbol.c_str()), nullptr);
        EventStream::clearRecorded();
        EXPECT_EQ(rec::fire(path.c_str(), method, nullptr, true), "");
        const auto cb = EventStream::recorded("callback");
        // Exactly one event per fired callback. The check is fatal because cb[0] is read next.
        ASSERT_EQ(cb.size(), 1u);
        EXPECT_EQ(cb[0]["class"], path);
        EXPECT_EQ(cb[0]["method"], method);
    }
    // Shown and dismissed change nothing.
    EXPECT_TRUE(rec::take().empty());
    // Nothing has hidden the banner in this test, so even the loaded and not-loaded callbacks have
    // no reason to call the host. The recording was not emptied inside the loop, so the check
    // above covers all the pairs.
    EXPECT_TRUE(NuvikAds::_allowBanner);
}

// ---- Host callbacks of the utility class ----

TEST_F(BridgeTest, HostPauseAndResumeReachTheirHandlers) {
    // The copy callback is looked up here along with pause and resume, though what it does is
    // tested further down.
    for (const char* name : {"Java_com_nuvikworks_wrapper_CreativeWrapper_onAppPaused",
                             "Java_com_nuvikworks_wrapper_CreativeWrapper_onAppResumed",
                             "Java_com_nuvikworks_wrapper_CreativeWrapper_onCopyFileToSDSuccess"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;

    struct Case {
        const char* method;
        // What the isBackgroundMusicPlaying hook will answer. Pausing has to ask it, while
        // resuming must not, which shows in the missing step of the last row.
        bool musicPlaying;
        // The exact order of the hooks. On a pause the frame loop stops before the sound is
        // touched, and the question about the music comes right before the music is paused.
        std::vector<std::string> steps;
    } cases[] = {
        {"onAppPaused",
         true,
         {"stopFrameLoop", "pauseAllEffects", "isBackgroundMusicPlaying", "pauseBackgroundMusic"}},
        // No music playing: the music is left alone.
        {"onAppPaused", false, {"stopFrameLoop", "pauseAllEffects", "isBackgroundMusicPlaying"}},
        // Resume does not look at the switches or at what plays.
        {"onAppResumed", false, {"startFrameLoop", "resumeAllEffects", "resumeBackgroundMusic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.musicPlaying ? " with music" : " without music"));
        std::vector<std::string> steps;
        // The hooks run on the Java thread that delivers the callback, while the list belongs to
        // the test's thread, so additions are guarded.
        std::mutex m;
        auto step = [&](const char* s) {
            std::lock_guard<std::mutex> lock(m);
            steps.push_back(s);
        };
        HostLifecycle::Hooks h;
        h.stopFrameLoop = [&] { step("stopFrameLoop"); };
        h.startFrameLoop = [&] { step("startFrameLoop"); };
        h.pauseAllEffects = [&] { step("pauseAllEffects"); };
        h.resumeAllEffects = [&] { step("resumeAllEffects"); };
        h.pauseBackgroundMusic = [&] { step("pauseBackgroundMusic"); };
        h.resumeBackgroundMusic = [&] { step("resumeBackgroundMusic"); };
        // The answer is copied into the lambda, and the question is recorded as a step of its own,
        // so the test can tell asking from pausing.
        h.isBackgroundMusicPlaying = [&, playing = c.musicPlaying] {
            step("isBackgroundMusicPlaying");
            return playing;
        };
        // The hooks must be in place before the callback is fired, or the built-in wiring would
        // run instead and the list would stay empty.
        HostLifecycle::install(h);
        EventStream::clearRecorded();
        // On a Java thread of the host, as a device delivers them.
        EXPECT_EQ(rec::fire(CW.c_str(), c.method, nullptr, true), "");
        // The list is read without the lock, which relies on rec::fire returning only after the
        // callback on the other thread has finished.
        EXPECT_EQ(steps, c.steps);
        const auto cb = EventStream::recorded("callback");
        ASSERT_EQ(cb.size(), 1u);
        EXPECT_EQ(cb[0]["method"], c.method);
        // The installed hooks refer to steps and m, which end with this round of the loop, so they
        // are removed before that happens.
        HostLifecycle::reset();
    }
}

// The built-in wiring reaches the real director, the audio manager and the audio engine.
TEST_F(BridgeTest, PauseResumeAndExitDriveTheDirectorAndTheAudio) {
    // Writes down the three calls this test looks at and leaves the rest to NullAudioPlayer, so no
    // sound device is needed.
    struct RecordingPlayer : NullAudioPlayer {
        // A borrowed pointer to the test's own list. The list must outlive the player, which is
        // why Audio::reset comes at the very end of the test, while log still exists.
        std::vector<std::string>* log;
        explicit RecordingPlayer(std::vector<std::string>* l) : log(l) {}
        void pause(int id) override { log->push_back("pause " + std::to_string(id)); }
        void resume(int id) override { log->push_back("resume " + std::to_string(id)); }
        void end() override { log->push_back("end"); }
    };
    std::vector<std::string> log;
    // The player is handed over as a unique_ptr, so the test can look at it only through the log
    // it shares with it.
    Audio::setPlayer(std::make_unique<RecordingPlayer>(&log));
    Director::reset();
    // Two running effects are made up by their ids. Pause and resume must reach both, in this
    // order, and before the music.
    NuvikAudio::_EffectsID = {3, 4};
    struct Case {
        const char* method;
        // The id put into NuvikAudio::_MusicID; -1 stands for no music. A pause skips it, but a
        // resume passes it on, so "resume -1" is expected.
        int musicId;
        // Pause and resume take turns in the rows, so each check sees the frame loop change from
        // what the row before left behind.
        bool loopRunning;
        std::vector<std::string> calls;
    } cases[] = {
        {"onAppPaused", 7, false, {"pause 3", "pause 4", "pause 7"}},
        {"onAppResumed", 7, true, {"resume 3", "resume 4", "resume 7"}},
        // No music: a pause leaves it alone, a resume asks for it anyway.
        {"onAppPaused", -1, false, {"pause 3", "pause 4"}},
        {"onAppResumed", -1, true, {"resume 3", "resume 4", "resume -1"}},
    };
    // No hooks are installed in this test, so each callback runs the default ones that SetUp's
    // reset leaves in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " music " + std::to_string(c.musicId));
        NuvikAudio::_MusicID = c.musicId;
        log.clear();
        EXPECT_EQ(rec::fire(CW.c_str(), c.method, nullptr, true), "");
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(Director::isFrameLoopRunning(), c.loopRunning);
    }
    log.clear();
    // Checked first, so that the true further down is known to come from jniExitApp and not from
    // one of the pauses.
    EXPECT_FALSE(Director::hasEnded());
    GlobalVarBridge::jniExitApp();
    // Leaving the program ends the audio engine in one call. Neither the effects nor the music is
    // paused beforehand, or the log would hold more entries.
    EXPECT_EQ(log, std::vector<std::string>{"end"});
    EXPECT_TRUE(Director::hasEnded());
    // These ids are static and the fixture does not touch them, so they are cleared here to keep
    // later tests from pausing sounds that do not exist.
    NuvikAudio::_EffectsID.clear();
    NuvikAudio::_MusicID = -1;
    Director::reset();
    Audio::reset();
}

// The path must reach the alert's message unchanged, under a fixed title.
TEST_F(BridgeTest, CopyDoneShowsThePathAsTheAlertMessage) {
    // The second path holds percent sequences that would be replaced if the text were used as a
    // printf format. The third has a space and an emoji, which tests the conversion from a Java
    // string to UTF-8.
    const char* paths[] = {"/home/anak/Pictures/shot.png", "/tmp/100%n%s%x.png",
                           "/tmp/gambar \xF0\x9F\x87\xAE.png"};
    for (const char* p : paths) {
        SCOPED_TRACE(p);
        EventStream::clearRecorded();
        EXPECT_EQ(rec::fire(CW.c_str(), "onCopyFileToSDSuccess", p), "");
        const auto alerts = EventStream::recorded("alert");
        // One alert for each callback; the check is fatal because alerts[0] is read below.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]["title"], "Screenshot Captured");
        EXPECT_EQ(alerts[0]["message"], p);
    }
}

}  // namespace

// The program has its own main because the Java VM must be running before the first test. It is
// started once and shared by all of them, which is why the fixture clears state instead of
// restarting the VM.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Some tests cause log lines on purpose. They are still kept for Log::lines(), but do not
    // clutter the test output.
    Log::setEchoToStderr(false);
    // -Xcheck:jni turns on the checks whose warnings TearDown looks for; without it that search
    // would find nothing to complain about. -Xrs makes the VM use fewer operating system signals,
    // leaving them to the test process.
    if (!startJvmHost(buildpaths::hostTestJar, {"-Xcheck:jni", "-Xrs"})) {
        std::fprintf(stderr, "no Java VM\n");
        // Without a VM the program ends with a failure code before any test runs, so a missing
        // Java set-up cannot pass for success.
        return 1;
    }
    return RUN_ALL_TESTS();
}

#include "app/HostBridge.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

#include "advertising/NuvikAdsListener.h"
#include "app/CreativeWrapperListener.h"
#include "app/GlobalVarBridge.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/headless/Launcher.h"
#include "engine/jni/Jni.h"
#include "engine/jni/JvmHost.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"

using eng::Jni;
using namespace HostClass;

namespace {
constexpr const char* kV = "()V";
constexpr const char* kZ = "()Z";
constexpr const char* kI = "()I";
constexpr const char* kS = "()Ljava/lang/String;";
constexpr const char* kStringV = "(Ljava/lang/String;)V";
constexpr const char* kStringStringV = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kWithoutHost = "running without the Java host: ads, analytics and store links are off";
}  // namespace

void showMore() {
    Jni::callVoid(kCreativeWrapper, "showMore", kV);
}
void showRate() {
    Jni::callVoid(kCreativeWrapper, "showRate", kV);
}
void showMail() {
    Jni::callVoid(kCreativeWrapper, "showMail", kV);
}
bool isTablet() {
    return Jni::callBool(kCreativeWrapper, "isTablet", kZ);
}
int getDeviceCapabilityCode() {
    return Jni::callInt(kCreativeWrapper, "getDeviceCapabilityCode", kI);
}
std::string getPackageName() {
    return Jni::callString(kCreativeWrapper, "getPackageName", kS);
}
int getVersionSDK() {
    return Jni::callInt(kCreativeWrapper, "getVersionSDK", kI);
}
bool isInternetAvailable() {
    // The Java name differs from the C++ one here and in several other wrappers; the quoted string
    // is the one that has to match the host.
    return Jni::callBool(kCreativeWrapper, "hasInternetAccess", kZ);
}
std::string getUUID() {
    return Jni::callString(kCreativeWrapper, "getUUID", kS);
}
std::string getCountry() {
    return Jni::callString(kCreativeWrapper, "getCountry", kS);
}
void displayToast(const char* text, int duration) {
    Jni::callVoid(kCreativeWrapper, "showToast", "(Ljava/lang/String;I)V", text, duration);
}
void openOtherApps(const char* packageName) {
    Jni::callVoid(kCreativeWrapper, "openOtherApp", kStringV, packageName);
}
std::string getStringFromURL(const char* url) {
    return Jni::callString(kCreativeWrapper, "getStringFromURL", "(Ljava/lang/String;)Ljava/lang/String;",
                           url);
}
// When the host lacks the method the answer is false, so a caller cannot tell "not installed" from
// "unknown".
bool isAppInstalled(const char* packageName) {
    return Jni::callBool(kCreativeWrapper, "isAppInstalled", "(Ljava/lang/String;)Z", packageName);
}
void showLoadingDialog(const char* title, const char* message) {
    Jni::callVoid(kCreativeWrapper, "showLoadingDialog", kStringStringV, title, message);
}
void hideLoadingDialog() {
    Jni::callVoid(kCreativeWrapper, "hideLoadingDialog", kV);
}
float getAvailableMemory() {
    return Jni::callFloat(kCreativeWrapper, "getAvailableMemory", "()F");
}
void showDialogUpdate(bool flag) {
    Jni::callVoid(kCreativeWrapper, "showDialogUpdate", "(Z)V", flag);
}
void copyScreenshot(const char* fullPath, const char* name) {
    Jni::callVoid(kCreativeWrapper, "copyFileToSD", kStringStringV, fullPath, name);
}
// Asks the host to exit; GlobalVarBridge::jniExitApp does not come through here but ends the
// director itself.
void exitApp() {
    Jni::callVoid(kCreativeWrapper, "exit", kV);
}
float getSoundDuration(const char* path) {
    return Jni::callFloat(kCreativeWrapper, "getSoundDuration", "(Ljava/lang/String;)F", path);
}

bool isGPGSignedIn() {
    return Jni::callBool(kPlayGames, "getSignedInGPGS", kZ);
}
void GPGOpenLeaderboard() {
    Jni::callVoid(kPlayGames, "getLeaderboardGPGS", kV);
}
void GPGSubmitScore(int score, const char* leaderboard) {
    // The argument order follows the descriptor, int first and then string; swapping them on one
    // side only would break the call.
    Jni::callVoid(kPlayGames, "submitScoreGPGS", "(ILjava/lang/String;)V", score, leaderboard);
}
std::string GPGGetPlayerName() {
    return Jni::callString(kPlayGames, "getPlayerNameGPGS", kS);
}
bool GPGIsScoreLoaded(const char* leaderboard) {
    return Jni::callBool(kPlayGames, "isScoreLoaded", "(Ljava/lang/String;)Z", leaderboard);
}
int GPGGetScore(const char* leaderboard) {
    // 0 is also the answer when the host lacks the method, so a 0 alone does not prove that a
    // score was read.
    return Jni::callInt(kPlayGames, "getScore", "(Ljava/lang/String;)I", leaderboard);
}

void loginFB() {
    Jni::callVoid(kFacebook, "login", kV);
}

void showBanner() {
    Jni::callVoid(kVmaxBanner, "showBanner", kV);
}
void hideBanner() {
    Jni::callVoid(kVmaxBanner, "hideBanner", kV);
}
void changeBannerToTop() {
    Jni::callVoid(kVmaxBanner, "changeBannerToTop", kV);
}
void changeBannerToBottom() {
    Jni::callVoid(kVmaxBanner, "changeBannerToBottom", kV);
}
void showInterstitial() {
    // Calls the same Java method as showCrossPromotion, so changing that method changes both.
    Jni::callVoid(kChartboost, "showCrossInterstitial", kV);
}
void showCrossPromotion() {
    Jni::callVoid(kChartboost, "showCrossInterstitial", kV);
}
void showInterstitialID() {
    Jni::callVoid(kChartboost, "showInterstitialID", kV);
}
void showInterstitialEN() {
    Jni::callVoid(kChartboost, "showInterstitialEN", kV);
}
void showInterstitialVideo() {
    Jni::callVoid(kVmaxVideo, "showInterstitialVideo", kV);
}
bool isInterstitialVideoAvailable() {
    return Jni::callBool(kVmaxVideo, "isInterstitialVideoAvailable", kZ);
}
void showCloseAds() {
    // This is the showInterstitial of kVmaxInterstitial; the C++ function showInterstitial above
    // goes to kChartboost instead.
    Jni::callVoid(kVmaxInterstitial, "showInterstitial", kV);
}
void showCloseAdsMust() {
    Jni::callVoid(kVmaxInterstitial, "showInterstitialMust", kV);
}
void showBannerAdmob() {
    Jni::callVoid(kAdMobBanner, "showBanner", kV);
}
void hideBannerAdmob() {
    Jni::callVoid(kAdMobBanner, "hideBanner", kV);
}
void showInterstitialAdmob() {
    Jni::callVoid(kAdMobInterstitial, "showInterstitialAds", kV);
}
bool isRewardVideoAvailable() {
    return Jni::callBool(kAdMobRewarded, "isRewardedVideoLoaded", kZ);
}
void showRewardVideo() {
    // Nothing here checks isRewardVideoAvailable, so a caller that needs to know whether a video
    // is loaded has to ask first.
    Jni::callVoid(kAdMobRewarded, "showRewardedVideo", kV);
}
bool isTriggeredAdsReady() {
    return Jni::callBool(kAdMobTriggered, "isTriggeredAdsReady", kZ);
}
void showTriggeredAds() {
    Jni::callVoid(kAdMobTriggered, "showTriggeredAds", kV);
}

void logScreen(const char* name) {
    Jni::callVoid(kFirebase, "logScreen", kStringV, name);
}
void logAction(const char* category, const char* action) {
    Jni::callVoid(kFirebase, "logEvent", kStringStringV, category, action);
}
void logScreenGA(const char* name) {
    // The GA pair reports to a different class from logScreen and logAction, and neither pair
    // calls the other; an event wanted in both places needs both calls.
    Jni::callVoid(kAnalytics, "logScreen", kStringV, name);
}
void logEventGA(const char* category, const char* action) {
    Jni::callVoid(kAnalytics, "logEvent", kStringStringV, category, action);
}

namespace {

// Every class the bridge calls, loaded and initialised on a thread of their own while the game
// starts, so that no first call loads a class on the frame.
constexpr const char* kHostClasses[] = {kCreativeWrapper, kPlayGames, kLibraryCreativeWrapper, kFacebook,
                                        kFirebase, kAnalytics, kVmaxBanner, kVmaxInterstitial,
                                        kVmaxVideo, kChartboost, kAdMobBanner, kAdMobInterstitial,
                                        kAdMobRewarded, kAdMobTriggered, kKidozBanner, kKidozInterstitial};
std::thread g_prepare;

// At process exit the host's own threads must stop calling back before the native side's
// statics are destroyed. Hosts without the shutdown method (test doubles) have no such threads.
// The queued void calls run first (an analytics line made just before the exit is not lost).
void stopHostThreads() {
    if (g_prepare.joinable()) g_prepare.join();
    Jni::setVoidCallsQueued(false);
    eng::JniStaticMethod m;
    if (!Jni::findStaticMethod(m, "com/nuvikworks/desktop/Host", "shutdown", "()V", true)) return;
    m.env->CallStaticVoidMethod(m.classID, m.methodID);
    if (m.env->ExceptionCheck()) m.env->ExceptionClear();
    m.env->DeleteLocalRef(m.classID);
}

}  // namespace

bool startJvmHost(const std::string& classpath, const std::vector<std::string>& vmOptions) {
    std::vector<std::string> options = {
        "-Dkb.assets=" + eng::Files::assetRoot(),
        "-Dkb.dataDir=" + eng::Files::writablePath(),
        "-Dkb.version=" + GlobalVarBridge::jniGetVersion(),
        "-Dkb.page.more=" + eng::BuildSettings::get("page.more"),
        "-Dkb.store.prefix=" + eng::BuildSettings::get("store.prefix"),
        "-Dkb.mail=" + eng::BuildSettings::get("mail.address"),
        // Headless runs (tests, the scripted driver) never open a browser or a mail program.
        std::string("-Dkb.headless=") + (eng::Platform::isDesktop() ? "false" : "true"),
        // The host's lines are routine, like the game's own: into the log file, on the terminal
        // only with --verbose.
        "-Dkb.logFile=" + eng::Log::filePath(),
        std::string("-Dkb.quiet=") + (eng::Log::filePath().empty() || eng::Log::verbose() ? "false" : "true"),
    };
    options.insert(options.end(), vmOptions.begin(), vmOptions.end());
    if (!eng::JvmHost::start(classpath, options)) return false;
    std::atexit(stopHostThreads);
    // In the window a frame never waits for a host call that answers nothing. Headless runs keep
    // every call on the caller's thread, where a script sees each call's effect at once.
    connectJvmHost(eng::Platform::isDesktop());
    eng::Log::info("JVM host started with class path %s", classpath.c_str());
    return true;
}

void connectJvmHost(bool queueVoidCalls) {
    CreativeWrapperListener::registerNatives();
    NuvikAdsListener::registerNatives();
    if (g_prepare.joinable()) g_prepare.join();
    g_prepare = std::thread([] { Jni::prepareClasses(kHostClasses, std::size(kHostClasses)); });
    Jni::setVoidCallsQueued(queueVoidCalls);
}

std::string installedHostJar() {
    // Only where a Java VM can be loaded: without one the game runs without the host anyway.
    std::error_code ec;
    // The error_code form makes a missing or unreadable path answer false instead of throwing.
    if (!std::filesystem::is_regular_file(eng::JvmHost::libraryPath(), ec)) return {};
    // The order matters, as the first existing file wins: the copy among the assets goes before
    // the one beside the executable. Both folders are joined without a separator, so they must end
    // with one.
    const std::string places[] = {eng::Files::assetRoot() + "java/kb_host.jar",
                                  eng::Files::executableDirectory() + "host/kb_host.jar"};
    for (const std::string& jar : places)
        if (std::filesystem::is_regular_file(jar, ec)) return jar;
    return {};
}

std::string jvmHostClasspath(const eng::LaunchOptions& o) {
    // A VM costs tens of megabytes, a dozen threads and a file under /tmp: it starts only when the
    // command line asks for it, never because Java happens to be installed.
    if (!o.jvmHostClasspath.empty()) return o.jvmHostClasspath;
    return o.javaHost ? installedHostJar() : std::string();
}

void addJvmHostOption() {
    eng::Launcher::addOptionsHook([](const eng::LaunchOptions& o) {
        const std::string classpath = jvmHostClasspath(o);
        if (o.javaHost && classpath.empty())
            eng::Log::line("--java-host: no Java host is installed, or no Java VM can be loaded");
        if (!classpath.empty() && !o.headless) {
            // The window shows its first frame without waiting for the VM: it starts on the host
            // call thread once that frame is on screen (posted twice: the second post runs in the
            // frame after the first present), or earlier when a call needs an answer.
            Jni::startLater([classpath] {
                if (!startJvmHost(classpath)) eng::Log::line(kWithoutHost);
            });
            eng::MainQueue::post([] { eng::MainQueue::post([] { Jni::releaseStart(); }); });
            return;
        }
        if (!classpath.empty()) startJvmHost(classpath);
        if (!eng::JvmHost::running()) eng::Log::line(kWithoutHost);
    });
}

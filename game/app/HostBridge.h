#pragma once
// The free functions of the host bridge: each calls one static Java method of the host through
// the engine's JNI helper (engine/jni/Jni.h), which looks it up on the calling thread, logs the
// lookup error and answers false, 0, 0.0f or empty text when the host lacks it. Scenes use the
// GlobalVar wrappers (app/GlobalVarBridge.h) and NuvikAds instead of most of these.
#include <string>
#include <vector>

#include "engine/headless/LaunchOptions.h"

// Host classes.
namespace HostClass {
inline constexpr const char* kCreativeWrapper = "com/nuvikworks/wrapper/CreativeWrapper";
inline constexpr const char* kPlayGames = "com/nuvikworks/wrapper/CreativePlayGames";
inline constexpr const char* kLibraryCreativeWrapper = "com/nuvikworks/library/CreativeWrapper";
inline constexpr const char* kFacebook = "com/nuvikworks/library/FacebookWrapper";
inline constexpr const char* kFirebase = "com/nuvikworks/library/FirebaseWrapper";
inline constexpr const char* kAnalytics = "com/nuvikworks/library/AnalyticsWrapper";
inline constexpr const char* kVmaxBanner = "com/nuvikworks/library/VmaxBannerWrapperNoAPI";
inline constexpr const char* kVmaxInterstitial = "com/nuvikworks/library/VmaxInterstitialWrapper";
inline constexpr const char* kVmaxVideo = "com/nuvikworks/library/VmaxInterstitialVideoWrapper";
inline constexpr const char* kChartboost = "com/nuvikworks/library/ChartboostWrapper";
inline constexpr const char* kAdMobBanner = "com/nuvikworks/library/AdMobBannerWrapper";
inline constexpr const char* kAdMobInterstitial = "com/nuvikworks/library/AdMobInterstitialAdsWrapper";
inline constexpr const char* kAdMobRewarded = "com/nuvikworks/library/AdMobRewardedVideoWrapper";
inline constexpr const char* kAdMobTriggered = "com/nuvikworks/library/AdMobTriggeredAdsWrapper";
inline constexpr const char* kKidozBanner = "com/nuvikworks/library/KidozBannerWrapper";
inline constexpr const char* kKidozInterstitial = "com/nuvikworks/library/KidozInterstitialAdsWrapper";
}  // namespace HostClass

// Utility services (com/nuvikworks/wrapper/CreativeWrapper).
void showMore();
void showRate();
void showMail();
bool isTablet();
int getDeviceCapabilityCode();
std::string getPackageName();
int getVersionSDK();
bool isInternetAvailable();
std::string getUUID();
std::string getCountry();
void displayToast(const char* text, int duration);
void openOtherApps(const char* packageName);
std::string getStringFromURL(const char* url);
bool isAppInstalled(const char* packageName);
void showLoadingDialog(const char* title, const char* message);
void hideLoadingDialog();
float getAvailableMemory();
void showDialogUpdate(bool flag);
void copyScreenshot(const char* fullPath, const char* name);
void exitApp();
// The length of a sound file in seconds, as the host measures it (the audio manager's duration).
float getSoundDuration(const char* path);

// Google Play Games (com/nuvikworks/wrapper/CreativePlayGames).
bool isGPGSignedIn();
void GPGOpenLeaderboard();
void GPGSubmitScore(int score, const char* leaderboard);
std::string GPGGetPlayerName();
bool GPGIsScoreLoaded(const char* leaderboard);
int GPGGetScore(const char* leaderboard);

// Facebook.
void loginFB();

// Ad networks called directly (the game's own ad logic is NuvikAds).
void showBanner();
void hideBanner();
void changeBannerToTop();
void changeBannerToBottom();
void showInterstitial();
void showCrossPromotion();
void showInterstitialID();
void showInterstitialEN();
void showInterstitialVideo();
bool isInterstitialVideoAvailable();
void showCloseAds();
void showCloseAdsMust();
void showBannerAdmob();
void hideBannerAdmob();
void showInterstitialAdmob();
bool isRewardVideoAvailable();
void showRewardVideo();
bool isTriggeredAdsReady();
void showTriggeredAds();

// Analytics, directly (the game uses NuvikAnalytics).
void logScreen(const char* name);
void logAction(const char* category, const char* action);
void logScreenGA(const char* name);
void logEventGA(const char* category, const char* action);

// The desktop host: starts the Java host on `classpath` in an embedded VM (the driver's
// --jvm-host), hands it the asset and data folders and the app's version as system properties,
// and registers the native callbacks of CreativeWrapperListener and NuvikAdsListener on the
// host classes. `vmOptions` are added as they are (tests pass "-Xcheck:jni"). False (logged)
// when no VM can be made; the game then runs with every host call a failed lookup.
bool startJvmHost(const std::string& classpath, const std::vector<std::string>& vmOptions = {});

// What follows the VM's start: registers the native callbacks, loads and initialises the host's
// classes on a thread of their own (no first call loads one on the frame) and, when
// `queueVoidCalls` (the window), runs calls that answer nothing on the host call thread.
// startJvmHost calls it; a benchmark calls it again after resetting every static.
void connectJvmHost(bool queueVoidCalls);

// The Java host installed with the game (<asset root>/java/kb_host.jar, or host/kb_host.jar beside
// a binary in the build folder) when a Java VM can be loaded; empty otherwise.
std::string installedHostJar();

// The class path of the Java host a run asks for: --jvm-host CLASSPATH, else with --java-host the
// installed one (empty when there is none); empty without either option.
std::string jvmHostClasspath(const eng::LaunchOptions& options);

// Makes the launcher start the Java host of jvmHostClasspath. Without a host it says so in one
// line. Call it before eng::Launcher::main, after the hooks that apply --data-dir and --assets.
void addJvmHostOption();

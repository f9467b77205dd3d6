#pragma once
// The host-facing half of GlobalVar: every static member whose name begins with jni. GlobalVar
// derives from this class, so scenes write GlobalVar::jniIsTablet() and never see the bridge.
// Most members forward to one host call (app/HostBridge.h) and answer its soft default (false,
// 0, empty text) when the host lacks the method; a few use the engine's own facilities instead
// (open-URL, the writable folder, the director and the audio engine).
#include <functional>
#include <string>

class GlobalVarBridge {
  public:
    GlobalVarBridge() = delete;

    // The maker's pages and mail, opened by the host.
    static void jniShowMore();
    static void jniShowRate();
    static void jniShowMail();

    // Device facts.
    static bool jniIsTablet();
    static int jniGetDeviceCapabilityCode();
    static std::string jniGetPackageName();
    // Hands the package name to `then` on the main thread without making the frame wait for the
    // host: at once where host calls run on the caller's thread (headless, tests), else asked on
    // the host call thread (the window's host may not have started yet) and posted back.
    static void withPackageName(std::function<void(const std::string&)> then);
    static int jniGetSDKVersionInt();
    static int jniGetAndroidSDKVersion();
    static bool jniHasInternet();
    static std::string jniGetUUID();
    static std::string jniGetCountry();

    // Host user interface and other apps.
    static void jniDisplayToast(const std::string& text, int duration);
    static void jniOpenOtherApps(const std::string& packageName);
    static std::string jniGetStringFromURL(const std::string& url);
    static void jniShowLoadingDialog(const std::string& title, const std::string& message);
    static void jniHideLoadingDialog();

    // Copies <writable folder><name> to the user's pictures; the host confirms through
    // CreativeWrapperListener::onCopyFileToSDSuccess.
    static void jniCopyScreenshot(const std::string& name);

    // Shuts the audio engine down and ends the director (the app closes); no host call.
    static void jniExitApp();

    // The engine's open-URL (browser or store app); the social pages use the configured
    // addresses.
    static void jniShowUrl(const std::string& address);
    static void jniShowFB();
    static void jniShowInstagram();
    static void jniShowTwitter();
    static void jniShowGooglePlus();

    // Sharing: a text as given, or the store's app page (prefix + package name, no separator).
    static void jniShareUrl(const std::string& text);
    static void jniShareApp();

    // The app's version as the platform layer reports it; the name is always empty.
    static std::string jniGetVersion();
    static std::string jniGetName();
};

/*
 * Gives scenes plain C++ calls for device facts, dialogs, links, sharing and closing the app, and
 * keeps no state. Most members pass straight to a free host function, turning strings into C
 * pointers on the way. The social pages read their address from the build settings on each call
 * and go through jniShowUrl(), while the two sharing methods call Java directly.
 */
#include "app/GlobalVarBridge.h"

#include "app/HostBridge.h"
#include "app/HostLifecycle.h"
#include "engine/base/MainQueue.h"
#include "engine/jni/Jni.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/UrlOpener.h"

void GlobalVarBridge::jniShowMore() {
    showMore();
}
void GlobalVarBridge::jniShowRate() {
    showRate();
}
void GlobalVarBridge::jniShowMail() {
    showMail();
}

bool GlobalVarBridge::jniIsTablet() {
    return isTablet();
}
int GlobalVarBridge::jniGetDeviceCapabilityCode() {
    return getDeviceCapabilityCode();
}
std::string GlobalVarBridge::jniGetPackageName() {
    return getPackageName();
}
void GlobalVarBridge::withPackageName(std::function<void(const std::string&)> then) {
    // Both lambdas hold copies, since they may run after this method has returned.
    auto ask = [then] {
        const std::string package = jniGetPackageName();
        eng::MainQueue::post([then, package] { then(package); });
    };
    // When the queue does not take the question, it is answered right here, so `then` may run
    // before this method returns; callers must cope with both orders.
    if (!eng::Jni::runOnQueue(ask)) then(jniGetPackageName());
}

int GlobalVarBridge::jniGetSDKVersionInt() {
    return getVersionSDK();
}
int GlobalVarBridge::jniGetAndroidSDKVersion() {
    return getVersionSDK();
}
bool GlobalVarBridge::jniHasInternet() {
    return isInternetAvailable();
}
std::string GlobalVarBridge::jniGetUUID() {
    return getUUID();
}
std::string GlobalVarBridge::jniGetCountry() {
    return getCountry();
}

void GlobalVarBridge::jniDisplayToast(const std::string& text, int duration) {
    displayToast(text.c_str(), duration);
}
void GlobalVarBridge::jniOpenOtherApps(const std::string& packageName) {
    openOtherApps(packageName.c_str());
}
std::string GlobalVarBridge::jniGetStringFromURL(const std::string& url) {
    return getStringFromURL(url.c_str());
}
void GlobalVarBridge::jniShowLoadingDialog(const std::string& title, const std::string& message) {
    showLoadingDialog(title.c_str(), message.c_str());
}
void GlobalVarBridge::jniHideLoadingDialog() {
    hideLoadingDialog();
}

void GlobalVarBridge::jniCopyScreenshot(const std::string& name) {
    // The writable path ends with a separator.
    const std::string full = eng::Files::writablePath() + name;
    // The host gets the full source path and the bare name separately, so the name must be
    // relative to the writable folder.
    copyScreenshot(full.c_str(), name.c_str());
}

void GlobalVarBridge::jniExitApp() {
    HostLifecycle::shutDownAudio();
    HostLifecycle::endDirector();
}

void GlobalVarBridge::jniShowUrl(const std::string& address) {
    eng::UrlOpener::open(address);
}
void GlobalVarBridge::jniShowFB() {
    jniShowUrl(eng::BuildSettings::get("page.facebook"));
}
void GlobalVarBridge::jniShowInstagram() {
    jniShowUrl(eng::BuildSettings::get("page.instagram"));
}
void GlobalVarBridge::jniShowTwitter() {
    jniShowUrl(eng::BuildSettings::get("page.twitter"));
}
void GlobalVarBridge::jniShowGooglePlus() {
    jniShowUrl(eng::BuildSettings::get("page.googleplus"));
}

// Goes to the library's wrapper class, whereas jniShareApp() calls a method of the same name on
// the app's own wrapper.
void GlobalVarBridge::jniShareUrl(const std::string& text) {
    eng::Jni::callVoid(HostClass::kLibraryCreativeWrapper, "shareText", "(Ljava/lang/String;)V", text);
}

void GlobalVarBridge::jniShareApp() {
    // If the host gives no package name, the shared text is the bare prefix.
    const std::string page = eng::BuildSettings::get("store.prefix") + jniGetPackageName();
    eng::Jni::callVoid(HostClass::kCreativeWrapper, "shareText", "(Ljava/lang/String;)V", page);
}

std::string GlobalVarBridge::jniGetVersion() {
    return HostLifecycle::appVersion();
}
std::string GlobalVarBridge::jniGetName() {
    return {};
}

/*
 * Turns the game's ad requests into JNI calls on static methods of the host's wrapper classes. The
 * service number is read anew on every call, so changing it redirects the next request without any
 * other step. Banner calls share one class lookup, while interstitial and video calls switch on
 * the number themselves. The banner flag kept here is also what the listener checks when a banner
 * finishes or fails loading.
 */
#include "advertising/NuvikAds.h"

#include "app/HostBridge.h"
#include "engine/jni/Jni.h"

using eng::Jni;
using namespace HostClass;

// These starting values are repeated in reset(); change both together.
int32_t NuvikAds::_AdServiceID = 3;
bool NuvikAds::_isFirstAd = true;
std::atomic<bool> NuvikAds::_allowBanner{true};
int32_t NuvikAds::_crossInterstitialCounter = 0;

namespace {

// The banner wrapper of the current service, or nullptr when the service has none.
const char* bannerClass() {
    switch (NuvikAds::_AdServiceID) {
        case 0:
        case 3:
            return kAdMobBanner;
        case 1:
            return kVmaxBanner;
        case 2:
            return kKidozBanner;
        default:
            return nullptr;
    }
}

bool askReady(const char* cls) {
    return Jni::callBool(cls, "isInterstitialReady", "()Z");
}
void showAds(const char* cls, bool flag) {
    Jni::callVoid(cls, "showInterstitialAds", "(Z)V", flag);
}

}  // namespace

void NuvikAds::showBanner() {
    // Hiding first clears _allowBanner, so the flag must be set to true after this call. In the
    // other order it would end up false and the listener would hide the new banner as soon as it
    // loaded.
    hideBanner();
    _allowBanner = true;
    if (const char* cls = bannerClass()) Jni::callVoid(cls, "showBanner", "()V");
}

void NuvikAds::hideBanner() {
    // The flag drops before the host is called, so a load callback arriving during that call
    // already sees false. It changes even when the service has no banner class.
    _allowBanner = false;
    if (const char* cls = bannerClass()) Jni::callVoid(cls, "hideBanner", "()V");
}

void NuvikAds::setBannerToTop() {
    if (const char* cls = bannerClass()) Jni::callVoid(cls, "changeBannerToTop", "()V");
}

void NuvikAds::setBannerToBottom() {
    if (const char* cls = bannerClass()) Jni::callVoid(cls, "changeBannerToBottom", "()V");
}

void NuvikAds::setBannerBackdropVisible(bool visible) {
    // The Vmax banner has no backdrop.
    if (_AdServiceID == 1) return;
    if (const char* cls = bannerClass()) Jni::callVoid(cls, "setBackdropVisibility", "(Z)V", visible);
}

bool NuvikAds::isBannerReady() {
    // Only the AdMob (service 3) and Kidoz wrappers can tell.
    switch (_AdServiceID) {
        case 3:
            return Jni::callBool(kAdMobBanner, "isBannerReady", "()Z");
        case 2:
            return Jni::callBool(kKidozBanner, "isBannerReady", "()Z");
        // False therefore means "cannot tell" as well as "not ready".
        default:
            return false;
    }
}

bool NuvikAds::isInterstitialReady() {
    switch (_AdServiceID) {
        case 0:
            return askReady(kAdMobInterstitial);
        case 1:
            return askReady(kVmaxInterstitial);
        case 2:
            return askReady(kKidozInterstitial);
        case 3:
            // Kidoz is asked only when AdMob has nothing ready.
            return askReady(kAdMobInterstitial) || askReady(kKidozInterstitial);
        default:
            return false;
    }
}

void NuvikAds::showInterstitial(bool flag) {
    // The first call uses up the skip whatever the service number, even one with no interstitials.
    if (_isFirstAd) {
        _isFirstAd = false;
        return;
    }
    switch (_AdServiceID) {
        case 0:
            showAds(kAdMobInterstitial, flag);
            break;
        case 1:
            // This wrapper method takes no argument, so flag has no effect for Vmax.
            Jni::callVoid(kVmaxInterstitial, "showInterstitial", "()V");
            break;
        case 2:
            showAds(kKidozInterstitial, flag);
            break;
        case 3:
            // Kidoz is not asked first: whether it has an ad is its own business.
            showAds(askReady(kAdMobInterstitial) ? kAdMobInterstitial : kKidozInterstitial, flag);
            break;
        default:
            break;
    }
}

void NuvikAds::showCrossInterstitial() {
    // Every second call shows an ad: counts 0, 1, 2, 3 give no, yes, no, yes. The counter advances
    // either way, and neither the service number nor _isFirstAd matters.
    const int32_t n = _crossInterstitialCounter;
    if (n > 0 && n % 2 == 1) Jni::callVoid(kChartboost, "showCrossInterstitial", "()V");
    _crossInterstitialCounter = n + 1;
}

bool NuvikAds::isTriggeredAdsReady() {
    return Jni::callBool(kAdMobTriggered, "isTriggeredAdsReady", "()Z");
}

void NuvikAds::showTriggeredAds() {
    Jni::callVoid(kAdMobTriggered, "showTriggeredAds", "()V");
}

bool NuvikAds::isInterstitialVideoAvailable() {
    switch (_AdServiceID) {
        case 1:
            return Jni::callBool(kVmaxVideo, "isInterstitialVideoAvailable", "()Z");
        case 0:
        case 2:
        case 3:
            return isInterstitialReady();
        default:
            return false;
    }
}

void NuvikAds::showInterstitialVideo() {
    // Without a video this becomes an ordinary interstitial request, which may be swallowed as the
    // first one. A ready Vmax video goes straight to the host and leaves _isFirstAd untouched.
    if (!isInterstitialVideoAvailable()) {
        showInterstitial(true);
        return;
    }
    switch (_AdServiceID) {
        case 1:
            Jni::callVoid(kVmaxVideo, "showInterstitialVideo", "()V");
            break;
        case 0:
        case 2:
        case 3:
            showInterstitial(true);
            break;
        default:
            break;
    }
}

void NuvikAds::reset() {
    _AdServiceID = 3;
    _isFirstAd = true;
    _allowBanner = true;
    _crossInterstitialCounter = 0;
}

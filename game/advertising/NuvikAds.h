#pragma once
// The native face of the host's advertising: every operation is a call of a static method of
// one of the host's ad-network wrappers, chosen by the service number. No ad network runs here;
// the wrappers decide whether an ad really shows.
#include <atomic>
#include <cstdint>

class NuvikAds {
  public:
    NuvikAds() = delete;

    // 0 AdMob, 1 Vmax, 2 Kidoz, 3 AdMob with Kidoz as the interstitial fallback; any other
    // number turns banners and interstitials off.
    static int32_t _AdServiceID;
    // The first interstitial request of the process is skipped.
    static bool _isFirstAd;
    // Whether the game wants a banner on screen now. Atomic because the host's banner callbacks
    // read it (and hideBanner writes it) on the host's own threads.
    static std::atomic<bool> _allowBanner;
    static int32_t _crossInterstitialCounter;

    static void showBanner();
    static void hideBanner();
    static void setBannerToTop();
    static void setBannerToBottom();
    static void setBannerBackdropVisible(bool visible);
    static bool isBannerReady();

    static bool isInterstitialReady();
    static void showInterstitial(bool flag);
    static void showCrossInterstitial();

    static bool isTriggeredAdsReady();
    static void showTriggeredAds();

    static bool isInterstitialVideoAvailable();
    static void showInterstitialVideo();

    // Back to the values at process start (tests).
    static void reset();
};

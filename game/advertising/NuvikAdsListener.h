#pragma once
// What the host's ad wrappers call back: a banner loaded or failed to load, an interstitial was
// shown or dismissed. The host may call these on its own threads. A banner that arrives after
// the game hid the banner is hidden again at once.
class NuvikAdsListener {
  public:
    NuvikAdsListener() = delete;

    static void onBannerLoaded();
    static void onBannerFailedToLoad();
    static void onInterstitialShown();
    static void onInterstitialDismissed();

    // Registers the exports on those host classes that exist (the desktop host, where the VM
    // did not load the game as a library). Returns how many classes took them.
    static int registerNatives();
};

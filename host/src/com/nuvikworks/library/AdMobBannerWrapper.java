package com.nuvikworks.library;

import com.nuvikworks.desktop.DesktopBanner;
import com.nuvikworks.desktop.Host;

// The desktop banner: no ad network, but each show is answered by onBannerLoaded a moment
// later on a host thread, so the native side's late-banner handling runs as on a device.
public final class AdMobBannerWrapper {
    private static volatile boolean shown = false;

    private AdMobBannerWrapper() {}

    public static void showBanner() {
        Host.print("AdMobBannerWrapper.showBanner()");
        shown = true;
        DesktopBanner.arriveLater("AdMobBannerWrapper", AdMobBannerWrapper::onBannerLoaded);
    }

    public static void hideBanner() {
        Host.print("AdMobBannerWrapper.hideBanner()");
        shown = false;
    }

    public static void changeBannerToTop() { Host.print("AdMobBannerWrapper.changeBannerToTop()"); }
    public static void changeBannerToBottom() { Host.print("AdMobBannerWrapper.changeBannerToBottom()"); }

    // Nothing is ever loaded from a network here.
    public static boolean isBannerReady() {
        Host.print("AdMobBannerWrapper.isBannerReady()");
        return false;
    }

    public static void setBackdropVisibility(boolean visible) {
        Host.print("AdMobBannerWrapper.setBackdropVisibility(" + visible + ")");
    }

    public static boolean isShown() { return shown; }

    public static native void onBannerLoaded();
    public static native void onBannerNotLoaded();
}

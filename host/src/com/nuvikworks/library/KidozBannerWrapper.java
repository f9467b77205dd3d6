package com.nuvikworks.library;

import com.nuvikworks.desktop.DesktopBanner;
import com.nuvikworks.desktop.Host;

// The desktop banner: no ad network, but each show is answered by onBannerLoaded a moment
// later on a host thread, so the native side's late-banner handling runs as on a device.
public final class KidozBannerWrapper {
    private static volatile boolean shown = false;

    private KidozBannerWrapper() {}

    public static void showBanner() {
        Host.print("KidozBannerWrapper.showBanner()");
        shown = true;
        DesktopBanner.arriveLater("KidozBannerWrapper", KidozBannerWrapper::onBannerLoaded);
    }

    public static void hideBanner() {
        Host.print("KidozBannerWrapper.hideBanner()");
        shown = false;
    }

    public static void changeBannerToTop() { Host.print("KidozBannerWrapper.changeBannerToTop()"); }
    public static void changeBannerToBottom() { Host.print("KidozBannerWrapper.changeBannerToBottom()"); }

    // Nothing is ever loaded from a network here.
    public static boolean isBannerReady() {
        Host.print("KidozBannerWrapper.isBannerReady()");
        return false;
    }

    public static void setBackdropVisibility(boolean visible) {
        Host.print("KidozBannerWrapper.setBackdropVisibility(" + visible + ")");
    }

    public static boolean isShown() { return shown; }

    public static native void onBannerLoaded();
    public static native void onBannerNotLoaded();
}

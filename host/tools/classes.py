# The host classes the native side calls, with their static methods and native callbacks.
# gen_java.py writes the recording test doubles and the uniform desktop wrappers from this table.
# Types: V void, Z boolean, I int, F float, S String.

CLASSES = {
    "wrapper/CreativeWrapper": {
        "methods": [
            ("showMore", "", "V"), ("showRate", "", "V"), ("showMail", "", "V"),
            ("isTablet", "", "Z"), ("getDeviceCapabilityCode", "", "I"),
            ("getPackageName", "", "S"), ("getVersionSDK", "", "I"),
            ("hasInternetAccess", "", "Z"), ("getUUID", "", "S"), ("getCountry", "", "S"),
            ("showToast", "SI", "V"), ("openOtherApp", "S", "V"),
            ("getStringFromURL", "S", "S"), ("isAppInstalled", "S", "Z"),
            ("showLoadingDialog", "SS", "V"), ("hideLoadingDialog", "", "V"),
            ("getAvailableMemory", "", "F"), ("showDialogUpdate", "Z", "V"),
            ("copyFileToSD", "SS", "V"), ("exit", "", "V"), ("shareText", "S", "V"),
            ("getSoundDuration", "S", "F"),
        ],
        "natives": [("onAppPaused", ""), ("onAppResumed", ""), ("onCopyFileToSDSuccess", "S")],
    },
    "wrapper/CreativePlayGames": {
        "methods": [
            ("getSignedInGPGS", "", "Z"), ("getLeaderboardGPGS", "", "V"),
            ("submitScoreGPGS", "IS", "V"), ("getPlayerNameGPGS", "", "S"),
            ("isScoreLoaded", "S", "Z"), ("getScore", "S", "I"),
        ],
        "natives": [],
    },
    "library/CreativeWrapper": {"methods": [("shareText", "S", "V")], "natives": []},
    "library/FacebookWrapper": {"methods": [("login", "", "V")], "natives": []},
    "library/FirebaseWrapper": {
        "methods": [
            ("logScreen", "S", "V"), ("logEvent", "SS", "V"), ("logCustom", "S", "V"),
            ("addToBundle", "SS", "V"), ("addToBundle", "SI", "V"),
        ],
        "natives": [],
    },
    "library/AnalyticsWrapper": {"methods": [("logScreen", "S", "V"), ("logEvent", "SS", "V")], "natives": []},
    "library/VmaxBannerWrapperNoAPI": {
        "methods": [("showBanner", "", "V"), ("hideBanner", "", "V"),
                    ("changeBannerToTop", "", "V"), ("changeBannerToBottom", "", "V")],
        "natives": [],
    },
    "library/VmaxInterstitialWrapper": {
        "methods": [("isInterstitialReady", "", "Z"), ("showInterstitial", "", "V"),
                    ("showInterstitialMust", "", "V")],
        "natives": [("onInterstitialShown", ""), ("onInterstitialDismissed", "")],
    },
    "library/VmaxInterstitialVideoWrapper": {
        "methods": [("showInterstitialVideo", "", "V"), ("isInterstitialVideoAvailable", "", "Z")],
        "natives": [],
    },
    "library/ChartboostWrapper": {
        "methods": [("showCrossInterstitial", "", "V"), ("showInterstitialID", "", "V"),
                    ("showInterstitialEN", "", "V")],
        "natives": [("onInterstitialShown", ""), ("onInterstitialDismissed", "")],
    },
    "library/AdMobBannerWrapper": {
        "methods": [("showBanner", "", "V"), ("hideBanner", "", "V"),
                    ("changeBannerToTop", "", "V"), ("changeBannerToBottom", "", "V"),
                    ("isBannerReady", "", "Z"), ("setBackdropVisibility", "Z", "V")],
        "natives": [("onBannerLoaded", ""), ("onBannerNotLoaded", "")],
        "banner": True,
    },
    "library/KidozBannerWrapper": {
        "methods": [("showBanner", "", "V"), ("hideBanner", "", "V"),
                    ("changeBannerToTop", "", "V"), ("changeBannerToBottom", "", "V"),
                    ("isBannerReady", "", "Z"), ("setBackdropVisibility", "Z", "V")],
        "natives": [("onBannerLoaded", ""), ("onBannerNotLoaded", "")],
        "banner": True,
    },
    "library/InmobiBannerAdsWrapper": {
        "methods": [], "natives": [("onBannerLoaded", ""), ("onBannerNotLoaded", "")]},
    "library/AdMobInterstitialAdsWrapper": {
        "methods": [("isInterstitialReady", "", "Z"), ("showInterstitialAds", "Z", "V"),
                    ("showInterstitialAds", "", "V")],
        "natives": [("onInterstitialShown", ""), ("onInterstitialDismissed", "")],
    },
    "library/KidozInterstitialAdsWrapper": {
        "methods": [("isInterstitialReady", "", "Z"), ("showInterstitialAds", "Z", "V")],
        "natives": [("onInterstitialShown", ""), ("onInterstitialDismissed", "")],
    },
    "library/InmobiInterstitialAdsWrapper": {
        "methods": [], "natives": [("onInterstitialShown", ""), ("onInterstitialDismissed", "")]},
    "library/AmazonInterstitialAdsWrapper": {
        "methods": [], "natives": [("onAmazonInterstitialShown", ""), ("onAmazonInterstitialDismissed", "")]},
    "library/AdMobRewardedVideoWrapper": {
        "methods": [("isRewardedVideoLoaded", "", "Z"), ("showRewardedVideo", "", "V")], "natives": []},
    "library/AdMobTriggeredAdsWrapper": {
        "methods": [("isTriggeredAdsReady", "", "Z"), ("showTriggeredAds", "", "V")], "natives": []},
}

# Classes whose desktop form is written by hand (real behaviour); the rest are generated.
HAND_WRITTEN_DESKTOP = {"wrapper/CreativeWrapper", "library/AdMobBannerWrapper", "library/KidozBannerWrapper"}

/*
 * Receives the ad callbacks of the host's Java wrappers. Each exported JNI function first records
 * the call on the event stream, then passes it to a handler shared by all the networks. The banner
 * handlers compare the event with the flag that NuvikAds keeps, and the interstitial handlers do
 * nothing further. The exports can be found by the VM through their names, or bound explicitly
 * from a table by registerNatives.
 */
#include "advertising/NuvikAdsListener.h"

#include <jni.h>

#include <string>
#include <vector>

#include "advertising/NuvikAds.h"
#include "engine/base/EventStream.h"
#include "engine/jni/Jni.h"

// The handler is not told which wrapper called: hideBanner picks the class from the current
// service number. While the flag is true nothing happens here.
void NuvikAdsListener::onBannerLoaded() {
    // A banner that finished loading after the game hid it must not stay on screen.
    if (!NuvikAds::_allowBanner) NuvikAds::hideBanner();
}

// A failure is treated like a late load: it matters only when the game no longer wants a banner,
// and no new load is requested here.
void NuvikAdsListener::onBannerFailedToLoad() {
    if (!NuvikAds::_allowBanner) NuvikAds::hideBanner();
}

// Interstitial events leave only the record that emitCallback makes before the handler runs.
void NuvikAdsListener::onInterstitialShown() {}

void NuvikAdsListener::onInterstitialDismissed() {}

namespace {
// Records the full slash-separated class name, so AdMobBannerWrapper appears as
// com/nuvikworks/library/AdMobBannerWrapper. The method is the Java name, which lets
// onAmazonInterstitialShown be told apart although it shares a handler.
void emitCallback(const char* cls, const char* method) {
    eng::EventStream::emit(
        "callback", eng::Json{{"class", std::string("com/nuvikworks/library/") + cls}, {"method", method}});
}
}  // namespace

// One export per host class and callback: the host binds each native method by its class.
#define KB_AD_CALLBACK(cls, method, handler)                                                          \
    extern "C" JNIEXPORT void JNICALL Java_com_nuvikworks_library_##cls##_##method(JNIEnv*, jclass) { \
        emitCallback(#cls, #method);                                                                  \
        NuvikAdsListener::handler();                                                                  \
    }

// The arguments are the host class, its Java method and the handler. This line defines
// Java_com_nuvikworks_library_AdMobBannerWrapper_onBannerLoaded, the name the VM looks up, so
// class and method must be spelled exactly as in Java. A callback added here also needs an entry
// in table(), or explicit registration will leave it out.
KB_AD_CALLBACK(AdMobBannerWrapper, onBannerLoaded, onBannerLoaded)
KB_AD_CALLBACK(InmobiBannerAdsWrapper, onBannerLoaded, onBannerLoaded)
KB_AD_CALLBACK(KidozBannerWrapper, onBannerLoaded, onBannerLoaded)
KB_AD_CALLBACK(AdMobBannerWrapper, onBannerNotLoaded, onBannerFailedToLoad)
KB_AD_CALLBACK(InmobiBannerAdsWrapper, onBannerNotLoaded, onBannerFailedToLoad)
KB_AD_CALLBACK(KidozBannerWrapper, onBannerNotLoaded, onBannerFailedToLoad)
KB_AD_CALLBACK(AdMobInterstitialAdsWrapper, onInterstitialShown, onInterstitialShown)
KB_AD_CALLBACK(VmaxInterstitialWrapper, onInterstitialShown, onInterstitialShown)
KB_AD_CALLBACK(ChartboostWrapper, onInterstitialShown, onInterstitialShown)
KB_AD_CALLBACK(InmobiInterstitialAdsWrapper, onInterstitialShown, onInterstitialShown)
KB_AD_CALLBACK(KidozInterstitialAdsWrapper, onInterstitialShown, onInterstitialShown)
KB_AD_CALLBACK(AmazonInterstitialAdsWrapper, onAmazonInterstitialShown, onInterstitialShown)
KB_AD_CALLBACK(AdMobInterstitialAdsWrapper, onInterstitialDismissed, onInterstitialDismissed)
KB_AD_CALLBACK(VmaxInterstitialWrapper, onInterstitialDismissed, onInterstitialDismissed)
KB_AD_CALLBACK(ChartboostWrapper, onInterstitialDismissed, onInterstitialDismissed)
KB_AD_CALLBACK(InmobiInterstitialAdsWrapper, onInterstitialDismissed, onInterstitialDismissed)
KB_AD_CALLBACK(KidozInterstitialAdsWrapper, onInterstitialDismissed, onInterstitialDismissed)
KB_AD_CALLBACK(AmazonInterstitialAdsWrapper, onAmazonInterstitialDismissed, onInterstitialDismissed)

#undef KB_AD_CALLBACK

namespace {

// One Java method name and the export that implements it, held as void* because JNINativeMethod
// stores it that way.
struct Native {
    const char* method;
    void* fn;
};
// The class name is without its package; registerNatives adds the prefix.
struct ClassNatives {
    const char* cls;
    std::vector<Native> natives;
};

// Builds the name string and the function address from the same tokens, so the two cannot drift
// apart. A pair without a matching KB_AD_CALLBACK line does not compile.
#define KB_FN(cls, method)                                                                \
    Native {                                                                              \
#method, reinterpret_cast < void*>(&Java_com_nuvikworks_library_##cls##_##method) \
    }

const std::vector<ClassNatives>& table() {
    // Built once, on the first call, and kept until the process ends, so the returned reference
    // stays valid.
    static const std::vector<ClassNatives> t = {
        {"AdMobBannerWrapper",
         {KB_FN(AdMobBannerWrapper, onBannerLoaded), KB_FN(AdMobBannerWrapper, onBannerNotLoaded)}},
        {"InmobiBannerAdsWrapper",
         {KB_FN(InmobiBannerAdsWrapper, onBannerLoaded), KB_FN(InmobiBannerAdsWrapper, onBannerNotLoaded)}},
        {"KidozBannerWrapper",
         {KB_FN(KidozBannerWrapper, onBannerLoaded), KB_FN(KidozBannerWrapper, onBannerNotLoaded)}},
        {"AdMobInterstitialAdsWrapper",
         {KB_FN(AdMobInterstitialAdsWrapper, onInterstitialShown),
          KB_FN(AdMobInterstitialAdsWrapper, onInterstitialDismissed)}},
        {"VmaxInterstitialWrapper",
         {KB_FN(VmaxInterstitialWrapper, onInterstitialShown),
          KB_FN(VmaxInterstitialWrapper, onInterstitialDismissed)}},
        {"ChartboostWrapper",
         {KB_FN(ChartboostWrapper, onInterstitialShown), KB_FN(ChartboostWrapper, onInterstitialDismissed)}},
        {"InmobiInterstitialAdsWrapper",
         {KB_FN(InmobiInterstitialAdsWrapper, onInterstitialShown),
          KB_FN(InmobiInterstitialAdsWrapper, onInterstitialDismissed)}},
        {"KidozInterstitialAdsWrapper",
         {KB_FN(KidozInterstitialAdsWrapper, onInterstitialShown),
          KB_FN(KidozInterstitialAdsWrapper, onInterstitialDismissed)}},
        {"AmazonInterstitialAdsWrapper",
         {KB_FN(AmazonInterstitialAdsWrapper, onAmazonInterstitialShown),
          KB_FN(AmazonInterstitialAdsWrapper, onAmazonInterstitialDismissed)}},
    };
    return t;
}

#undef KB_FN

}  // namespace

int NuvikAdsListener::registerNatives() {
    int registered = 0;
    for (const ClassNatives& c : table()) {
        // A fresh list for each class, because JNI registration binds methods to one class at a
        // time. It has to stay alive until the call below returns.
        std::vector<JNINativeMethod> methods;
        // Every callback takes nothing and returns nothing, hence the one signature "()V"; a
        // callback with parameters would need its own signature in Native. The casts are there
        // because the JDK's jni.h declares these fields as plain char*.
        for (const Native& n : c.natives)
            methods.push_back({const_cast<char*>(n.method), const_cast<char*>("()V"), n.fn});
        const std::string path = std::string("com/nuvikworks/library/") + c.cls;
        // A class that refuses is left out of the count and does not stop the rest: if two of the
        // nine classes fail, the result is 7.
        if (eng::Jni::registerNatives(path.c_str(), methods.data(), static_cast<int>(methods.size())))
            ++registered;
    }
    return registered;
}

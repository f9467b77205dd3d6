// A host that lacks the classes: first no VM at all (the desktop without --jvm-host), then a VM
// whose class path has none of the host's classes. Every operation answers its default, logs
// exactly the lookup line, and the next one works on.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "advertising/NuvikAds.h"
#include "advertising/NuvikAdsListener.h"
#include "app/CreativeWrapperListener.h"
#include "app/GlobalVarBridge.h"
#include "app/HostBridge.h"
#include "app/NuvikAnalytics.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"
#include "engine/jni/JvmHost.h"
#include "engine/platform/Files.h"

using namespace eng;

namespace {

// Each prefix ends where the next name starts: CW and PG stop after the dot, so a row adds only
// method and signature, while L stops at the package, so a row adds the class too.
const std::string CW = "com/nuvikworks/wrapper/CreativeWrapper.";
const std::string PG = "com/nuvikworks/wrapper/CreativePlayGames.";
const std::string L = "com/nuvikworks/library/";

// One bridge call with its result turned into text, so that bool, int, float and string answers
// can share one table and one comparison.
struct Op {
    const char* name;
    std::function<std::string()> call;
    std::string expected;  // the default
    std::string lookup;    // "<class>.<method> <sig>" of the one failed lookup
};

std::string B(bool b) {
    return b ? "true" : "false";
}
std::string N(int i) {
    return std::to_string(i);
}
// std::to_string writes six decimals, so 0.0f becomes "0.000000". The float rows build their
// expected text with this same function, which keeps both sides in one format.
std::string F(float f) {
    return std::to_string(f);
}
// Gives a void operation something to compare: it runs the call and answers "-". Whether the call
// behaved is then judged by the log line and the host event alone.
std::string none(const std::function<void()>& f) {
    f();
    return "-";
}

// The lookup text has to match the log to the character: class, dot, Java method, one space, JNI
// signature. Take the Java name from the bridge's call, since it may differ from the C++ one:
// jniGetSDKVersionInt looks up getVersionSDK, and jniShareUrl goes to the CreativeWrapper in the
// library package, not the one CW names.
std::vector<Op> ops() {
    return {
        {"jniIsTablet", [] { return B(GlobalVarBridge::jniIsTablet()); }, "false", CW + "isTablet ()Z"},
        {"jniGetDeviceCapabilityCode", [] { return N(GlobalVarBridge::jniGetDeviceCapabilityCode()); }, "0",
         CW + "getDeviceCapabilityCode ()I"},
        {"jniGetPackageName", [] { return GlobalVarBridge::jniGetPackageName(); }, "",
         CW + "getPackageName ()Ljava/lang/String;"},
        {"jniGetSDKVersionInt", [] { return N(GlobalVarBridge::jniGetSDKVersionInt()); }, "0",
         CW + "getVersionSDK ()I"},
        {"jniHasInternet", [] { return B(GlobalVarBridge::jniHasInternet()); }, "false",
         CW + "hasInternetAccess ()Z"},
        {"jniGetUUID", [] { return GlobalVarBridge::jniGetUUID(); }, "", CW + "getUUID ()Ljava/lang/String;"},
        {"jniGetCountry", [] { return GlobalVarBridge::jniGetCountry(); }, "",
         CW + "getCountry ()Ljava/lang/String;"},
        {"jniGetStringFromURL", [] { return GlobalVarBridge::jniGetStringFromURL("https://x.test/"); }, "",
         CW + "getStringFromURL (Ljava/lang/String;)Ljava/lang/String;"},
        {"jniShowMore", [] { return none(GlobalVarBridge::jniShowMore); }, "-", CW + "showMore ()V"},
        {"jniDisplayToast", [] { return none([] { GlobalVarBridge::jniDisplayToast("t", 1); }); }, "-",
         CW + "showToast (Ljava/lang/String;I)V"},
        {"jniShareUrl", [] { return none([] { GlobalVarBridge::jniShareUrl("t"); }); }, "-",
         L + "CreativeWrapper.shareText (Ljava/lang/String;)V"},
        {"isAppInstalled", [] { return B(isAppInstalled("a.b")); }, "false",
         CW + "isAppInstalled (Ljava/lang/String;)Z"},
        {"getAvailableMemory", [] { return F(getAvailableMemory()); }, F(0.0f),
         CW + "getAvailableMemory ()F"},
        {"getSoundDuration", [] { return F(getSoundDuration("sfx/touch.ogg")); }, F(0.0f),
         CW + "getSoundDuration (Ljava/lang/String;)F"},
        {"GPGGetScore", [] { return N(GPGGetScore("lb")); }, "0", PG + "getScore (Ljava/lang/String;)I"},
        {"GPGGetPlayerName", [] { return GPGGetPlayerName(); }, "",
         PG + "getPlayerNameGPGS ()Ljava/lang/String;"},
        {"loginFB", [] { return none(loginFB); }, "-", L + "FacebookWrapper.login ()V"},
        {"NuvikAnalytics::logScreen", [] { return none([] { NuvikAnalytics::logScreen("SceneMenu"); }); },
         "-", L + "FirebaseWrapper.logScreen (Ljava/lang/String;)V"},
        {"NuvikAnalytics::addEvent", [] { return none([] { NuvikAnalytics::addEvent("k", 1); }); }, "-",
         L + "FirebaseWrapper.addToBundle (Ljava/lang/String;I)V"},
        {"logEventGA", [] { return none([] { logEventGA("a", "b"); }); }, "-",
         L + "AnalyticsWrapper.logEvent (Ljava/lang/String;Ljava/lang/String;)V"},
        {"NuvikAds::isBannerReady", [] { return B(NuvikAds::isBannerReady()); }, "false",
         L + "AdMobBannerWrapper.isBannerReady ()Z"},
        {"NuvikAds::isTriggeredAdsReady", [] { return B(NuvikAds::isTriggeredAdsReady()); }, "false",
         L + "AdMobTriggeredAdsWrapper.isTriggeredAdsReady ()Z"},
    };
}

// Runs the whole table against one kind of missing host. The reason is the text in brackets at the
// end of the log line, the one part that differs between having no VM and having a VM without the
// classes.
void expectDefaults(const std::string& reason) {
    for (const Op& op : ops()) {
        SCOPED_TRACE(op.name);
        // Log and recorded events are emptied for each row, because the checks below count exactly
        // one of each and leftovers from the previous row would add to them.
        Log::clear();
        EventStream::clearRecorded();
        EXPECT_EQ(op.call(), op.expected);
        // Comparing the whole list also catches a second lookup or an extra message, which a
        // search for the expected line would let through.
        EXPECT_EQ(Log::lines(),
                  std::vector<std::string>{"JNI lookup failed: " + op.lookup + " (" + reason + ")"});
        const auto host = EventStream::recorded("host");
        // Must be an ASSERT: host[0] below needs an element. It leaves only this helper, so the
        // remaining rows are skipped while the calling test goes on.
        ASSERT_EQ(host.size(), 1u);
        EXPECT_EQ(host[0]["found"], false);
    }
}

// The ad mediation without its wrappers: a query that cannot be asked counts as "not ready",
// so service 3 falls back to Kidoz, and the banner wish still follows the game.
void expectAdsGoOn(const std::string& reason) {
    // No service is chosen here, so the steps below run with the state that reset() leaves behind.
    NuvikAds::reset();
    Log::clear();
    // With false nothing is logged. As a failed lookup would leave a line, this shows that the
    // call ends before it asks the host anything.
    NuvikAds::showInterstitial(false);
    EXPECT_TRUE(Log::lines().empty());
    NuvikAds::showInterstitial(true);
    // The order matters: the AdMob query fails first and counts as false, and that answer is what
    // leads to the Kidoz call, which fails in turn.
    EXPECT_EQ(Log::lines(),
              (std::vector<std::string>{
                  "JNI lookup failed: " + L + "AdMobInterstitialAdsWrapper.isInterstitialReady ()Z (" +
                      reason + ")",
                  "JNI lookup failed: " + L + "KidozInterstitialAdsWrapper.showInterstitialAds (Z)V (" +
                      reason + ")"}));
    Log::clear();
    EXPECT_FALSE(NuvikAds::isInterstitialReady());
    // Two lines mean that two lookups failed before the answer became false, so one failed query
    // does not end the search.
    EXPECT_EQ(Log::lines().size(), 2u);
    // The wish is kept on the native side, so _allowBanner has to change even though the Java call
    // behind it cannot be made.
    NuvikAds::hideBanner();
    EXPECT_FALSE(NuvikAds::_allowBanner);
    NuvikAds::showBanner();
    EXPECT_TRUE(NuvikAds::_allowBanner);
    // The ad state is static and outlives the test, so it is put back for whichever test runs
    // next.
    NuvikAds::reset();
}

// Log and EventStream are shared by the whole process. Each test therefore starts with both
// emptied and with recording on, which the recorded() checks depend on.
class NoHost : public ::testing::Test {
  protected:
    void SetUp() override {
        EventStream::reset();
        EventStream::startRecording();
        Log::clear();
    }
    void TearDown() override { EventStream::reset(); }
};

// The VM starts only when the command line asks for it: an installed host and a loadable VM are
// not reasons by themselves, on the desktop or headless.
TEST(JvmHostChoice, OnlyTheOptionsStartAHost) {
    namespace fs = std::filesystem;
    // Without a loadable VM the empty answers below would prove nothing, as they could come from
    // the missing library instead of the missing option.
    ASSERT_TRUE(fs::is_regular_file(JvmHost::libraryPath())) << "the test needs a loadable VM";
    // The process id keeps test runs that share the temporary folder apart.
    const fs::path root = fs::temp_directory_path() / ("kb-hostchoice-" + std::to_string(::getpid()));
    fs::create_directories(root / "java");
    // Plain text is enough for a jar here: the test only asks which class path would be chosen and
    // never starts a VM. The temporary stream closes at the end of the statement, so the file is
    // complete before it is looked for.
    std::ofstream(root / "java" / "kb_host.jar") << "jar";
    Files::setAssetRoot(root.string());
    const std::string installed = (root / "java" / "kb_host.jar").string();
    struct Case {
        const char* what;
        bool headless, javaHost;
        const char* classpath;
        std::string expected;
    };
    // javaHost yields the jar below the asset root, and an explicit class path is passed on as
    // written: other.jar is expected although no such file was made. The headless flag varies to
    // show that it changes nothing.
    const Case cases[] = {
        {"the desktop without options", false, false, "", ""},
        {"headless without options", true, false, "", ""},
        {"--java-host on the desktop", false, true, "", installed},
        {"--java-host headless", true, true, "", installed},
        {"--jvm-host", false, false, "other.jar", "other.jar"},
        {"--jvm-host wins over --java-host", true, true, "other.jar", "other.jar"},
    };
    for (const Case& c : cases) {
        LaunchOptions o;
        o.headless = c.headless;
        o.javaHost = c.javaHost;
        o.jvmHostClasspath = c.classpath;
        EXPECT_EQ(jvmHostClasspath(o), c.expected) << c.what;
    }
    // With the jar gone, the same option that gave its path above has to give an empty class path.
    fs::remove(root / "java" / "kb_host.jar");
    LaunchOptions asked;
    asked.javaHost = true;
    EXPECT_EQ(jvmHostClasspath(asked), "") << "--java-host without an installed host";
    // The asset root is global, so it must not go on pointing at a folder that is about to be
    // deleted.
    Files::setAssetRoot("");
    fs::remove_all(root);
}

TEST_F(NoHost, WithoutAVmEveryOperationAnswersItsDefaultWithOneLookupLine) {
    // Guards the test order: once a VM runs, the logged reason would be a different one and each
    // row would fail.
    ASSERT_EQ(Jni::javaVM(), nullptr);
    expectDefaults("no Java VM");
}

TEST_F(NoHost, WithoutAVmTheAdMediationGoesOn) {
    expectAdsGoOn("no Java VM");
}

TEST_F(NoHost, WithoutAVmTheWrappersOfTheirOwnStillWork) {
    // These wrappers need no Java. The empty log at the end is the proof, since an attempted
    // lookup without a VM would have left a line.
    EXPECT_EQ(GlobalVarBridge::jniGetName(), "");
    // The version of this build, as the project states it: an update is a new version.
    EXPECT_EQ(GlobalVarBridge::jniGetVersion(), KB_PROJECT_VERSION);
    GlobalVarBridge::jniShowUrl("https://example.test/");
    EXPECT_EQ(EventStream::recorded("url").size(), 1u);
    EXPECT_TRUE(Log::lines().empty());
}

// From here on a VM runs, but its class path has none of the host's classes.
TEST_F(NoHost, AVmWithoutTheHostClassesStartsAndRegistersNoCallbacks) {
    // The directory exists but holds nothing, so the VM has a valid class path on which no host
    // class can be found.
    const auto empty =
        std::filesystem::temp_directory_path() / ("kb_empty_classpath_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    // The VM stays for the rest of the process, so tests that need none have to stand above this
    // one. -Xcheck:jni makes the VM report wrong JNI use, which the next test looks for, and -Xrs
    // reduces its use of signals.
    ASSERT_TRUE(startJvmHost(empty.string(), {"-Xcheck:jni", "-Xrs"}));
    EXPECT_TRUE(Log::contains("JNI: no class com/nuvikworks/wrapper/CreativeWrapper for native callbacks"));
    EXPECT_TRUE(
        Log::contains("JNI: no class com/nuvikworks/library/AdMobBannerWrapper for native callbacks"));
    Log::clear();
    // Starting the host already tried to register the callbacks, as the log showed. Asking again
    // directly checks the return values: one function answers false, the other 0.
    EXPECT_FALSE(CreativeWrapperListener::registerNatives());
    EXPECT_EQ(NuvikAdsListener::registerNatives(), 0);
    std::filesystem::remove_all(empty);  // the VM has read its (empty) class path
}

TEST_F(NoHost, AVmWithoutTheHostClassesGivesEveryDefaultWithOneLookupLine) {
    // Relies on the VM started by the previous test, so it fails here when it is filtered to run
    // alone.
    ASSERT_NE(Jni::javaVM(), nullptr);
    expectDefaults("class not found");
    expectAdsGoOn("class not found");
    // With -Xcheck:jni the VM prints a WARNING when, for example, JNI is used without checking for
    // an exception first. A failed class lookup leaves such an exception pending, so this output
    // shows whether the lookup path deals with it.
    const std::string out = JvmHost::output();
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

}  // namespace

// The command line is read first, so the shuffle setting below also overrides a --gtest_shuffle
// given there.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The VM test depends on the tests before it having run without one.
    GTEST_FLAG_SET(shuffle, false);
    // The failed lookups are expected here. Log::lines() still holds them for the checks, so
    // printing them would only clutter the output.
    Log::setEchoToStderr(false);
    return RUN_ALL_TESTS();
}

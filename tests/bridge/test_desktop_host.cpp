// The desktop Java host (kb_host.jar) behind the bridge: honest device facts, sound lengths
// read from Ogg files, screenshots copied into the pictures folder, and a banner that arrives
// late on a host thread.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "advertising/NuvikAds.h"
#include "app/GlobalVarBridge.h"
#include "app/HostBridge.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"
#include "engine/jni/JvmHost.h"
#include "engine/platform/Files.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Filled in by main before the first test. data is the writable path, assets is the asset root,
// and pictures reaches the Java side as a system property.
fs::path g_root;  // this run's folder: data, pictures, assets

// One VM, started in main, serves the whole run, so the fixture clears the shared state around
// each test. Checking the VM's output in TearDown pins a JNI warning on the test that caused it.
class DesktopHost : public ::testing::Test {
  protected:
    void SetUp() override {
        NuvikAds::reset();
        Log::clear();
        // Drops what the VM printed earlier, so that TearDown judges only this test's output.
        JvmHost::clearOutput();
        EventStream::reset();
        EventStream::startRecording();
    }
    void TearDown() override {
        const std::string out = JvmHost::output();
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        EventStream::reset();
        NuvikAds::reset();
    }
};

TEST_F(DesktopHost, DeviceFactsAreThoseOfADesktop) {
    EXPECT_FALSE(GlobalVarBridge::jniIsTablet());
    EXPECT_EQ(GlobalVarBridge::jniGetDeviceCapabilityCode(), 2);
    // This is the value main hands to the VM as kb.package, so the two have to change together.
    EXPECT_EQ(GlobalVarBridge::jniGetPackageName(), "com.nuvikworks.test");
    EXPECT_EQ(GlobalVarBridge::jniGetSDKVersionInt(), 0);
    EXPECT_GT(getAvailableMemory(), 1.0f);
    EXPECT_FALSE(isAppInstalled("com.nuvikworks.other"));
    // front() on an empty list would be undefined, but the streamed part of an EXPECT is evaluated
    // only when the check fails, and then there is a line to show.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

TEST_F(DesktopHost, TheIdentifierIsMadeOnceAndKept) {
    const std::string a = GlobalVarBridge::jniGetUUID();
    const std::string b = GlobalVarBridge::jniGetUUID();
    // The usual text form of a UUID: 32 hexadecimal digits and 4 hyphens make 36 characters.
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(a, b);
    // Reads the file behind the identifier, since two equal answers alone could also come from a
    // value held in memory.
    std::ifstream in(g_root / "data" / "host-uuid");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, a);
}

TEST_F(DesktopHost, NoAdNetworkIsReadyAndNoAnalyticsCallFails) {
    for (int s : {0, 1, 2, 3}) {
        NuvikAds::_AdServiceID = s;
        EXPECT_FALSE(NuvikAds::isInterstitialReady());
        EXPECT_FALSE(NuvikAds::isBannerReady());
        EXPECT_FALSE(NuvikAds::isInterstitialVideoAvailable());
        // Shown without anything being ready, on purpose: the calls still have to find their Java
        // methods, which the checks after the loop confirm.
        NuvikAds::showInterstitial(true);
        NuvikAds::showCrossInterstitial();
    }
    logScreen("SceneMenu");
    logEventGA("a", "b");
    GPGSubmitScore(10, "lb");
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    // A failed lookup is recorded with found set to false, so a method name or signature that no
    // longer matches the Java side shows up here, with the event as the message.
    for (const auto& e : EventStream::recorded("host")) EXPECT_EQ(e["found"], true) << e.dump();
}

// An Ogg Vorbis stream cut to what the length needs: the identification header on the first
// page and the last page's granule position.
void writeOgg(const fs::path& file, uint32_t rate, uint64_t lastGranule) {
    // Appends one Ogg page holding one packet. The segment table has a single entry, so a packet
    // must stay below 255 bytes; the ones used here have 30 and 40.
    auto page = [](std::string& out, uint8_t type, uint64_t granule, uint32_t seq,
                   const std::string& packet) {
        out += "OggS";
        // The version byte. Zero bytes are added as characters or with an explicit length, because
        // a plain string literal would end at the first one.
        out += '\0';
        out += static_cast<char>(type);
        // Lowest byte first, as Ogg stores its numbers: 66150 is 0x10266 and is written as 66 02
        // 01, then five zero bytes.
        for (int i = 0; i < 8; ++i) out += static_cast<char>((granule >> (8 * i)) & 0xff);
        out += std::string("\x01\x02\x03\x04", 4);  // serial
        for (int i = 0; i < 4; ++i) out += static_cast<char>((seq >> (8 * i)) & 0xff);
        out += std::string(4, '\0');  // checksum (not read)
        out += '\x01';
        out += static_cast<char>(packet.size());
        out += packet;
    };
    // The packet type 1 and the codec name open the identification header. The hex escape ends
    // before the v only because v is not a hexadecimal digit.
    std::string ident = "\x01vorbis";
    ident += std::string(4, '\0');  // version
    ident += '\x01';                // channels
    // The sample rate, lowest byte first as well: 44100 is 0xAC44 and becomes 44 AC 00 00. It is
    // the divisor that turns the granule position into seconds.
    for (int i = 0; i < 4; ++i) ident += static_cast<char>((rate >> (8 * i)) & 0xff);
    ident += std::string(12, '\0');
    ident += "\xb8\x01";
    std::string data;
    // The type marks the page's place in the stream: 2 for the first page, 0 for a middle one, 4
    // for the last.
    page(data, 2, 0, 0, ident);
    // Carries half the final position, so a reader that stopped at this page would be noticed:
    // star.ogg would come out as 0.75 seconds instead of 1.5.
    page(data, 0, lastGranule / 2, 1, std::string(40, 'a'));
    page(data, 4, lastGranule, 2, std::string(40, 'b'));
    std::ofstream(file, std::ios::binary) << data;
}

TEST_F(DesktopHost, SoundLengthsComeFromTheOggFile) {
    fs::create_directories(g_root / "assets" / "sfx");
    // 66150 samples at 44100 per second are 1.5 seconds. The next file has 22050 * 125 samples at
    // 22050 per second, so 125 seconds; a reader that assumed a fixed rate would get one of the
    // two wrong.
    writeOgg(g_root / "assets" / "sfx" / "star.ogg", 44100, 66150);
    writeOgg(g_root / "assets" / "sfx" / "long.ogg", 22050, 22050ull * 125);
    std::ofstream(g_root / "assets" / "sfx" / "text.ogg") << "not an ogg file at all";
    // The paths are relative to the asset root set in main. A file that is not Ogg and a file that
    // does not exist both answer 0, not an error.
    struct Case {
        const char* path;
        float seconds;
    } cases[] = {
        {"sfx/star.ogg", 1.5f},
        {"sfx/long.ogg", 125.0f},
        {"sfx/text.ogg", 0.0f},
        {"sfx/missing.ogg", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FLOAT_EQ(getSoundDuration(c.path), c.seconds);
    }
    // An absolute path is taken as it is.
    const std::string abs = (g_root / "assets" / "sfx" / "star.ogg").string();
    EXPECT_FLOAT_EQ(getSoundDuration(abs.c_str()), 1.5f);
}

TEST_F(DesktopHost, ARealEncodedOggHasItsLength) {
    const fs::path file = g_root / "assets" / "tone.ogg";
    // Two seconds of a 440 Hz tone, mono at 22050 Hz. The single quotes keep a temporary path with
    // spaces in one piece for the shell.
    const std::string cmd = "sox -q -n -r 22050 -c 1 '" + file.string() + "' synth 2.0 sine 440 2>/dev/null";
    // The tool is looked for first, and the || keeps the encoding from being tried without it. An
    // installed sox that cannot write Ogg Vorbis also ends in a skip, not a failure.
    if (std::system("command -v sox >/dev/null 2>&1") != 0 || std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "sox cannot make an Ogg Vorbis file here";
    // The tolerance of 0.01 seconds is about 220 samples at this rate.
    EXPECT_NEAR(getSoundDuration(file.string().c_str()), 2.0f, 0.01f);
}

TEST_F(DesktopHost, AScreenshotIsCopiedIntoThePicturesFolderAndConfirmed) {
    // The name is appended without a separator, so this counts on writablePath() ending in one,
    // although main sets the folder without it.
    const std::string shot = Files::writablePath() + "shot.png";
    std::ofstream(shot, std::ios::binary) << "PNG bytes";
    GlobalVarBridge::jniCopyScreenshot("shot.png");
    const fs::path copied = g_root / "pictures" / "shot.png";
    // main creates data and assets but not pictures, so that folder has to be made along the way.
    ASSERT_TRUE(fs::exists(copied));
    std::ifstream in(copied, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNG bytes");
    const auto alerts = EventStream::recorded("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Screenshot Captured");
    EXPECT_EQ(alerts[0]["message"], copied.string());
}

TEST_F(DesktopHost, AScreenshotNameCannotLeaveThePicturesFolder) {
    const std::string shot = Files::writablePath() + "x.png";
    std::ofstream(shot, std::ios::binary) << "x";
    // Joined as it stands, the name would lead from pictures to the parent of g_root. Only its
    // last part may count, so the copy lands in pictures, and the two levels above it are checked
    // to be empty of it.
    copyScreenshot(shot.c_str(), "../../escaped.png");
    EXPECT_TRUE(fs::exists(g_root / "pictures" / "escaped.png"));
    EXPECT_FALSE(fs::exists(g_root / "escaped.png"));
    EXPECT_FALSE(fs::exists(g_root.parent_path() / "escaped.png"));
}

TEST_F(DesktopHost, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://www.example.test/page", true},
        {"http://example.test/", true},
        {"mailto:info@example.test", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"no scheme", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Calls the Java method directly because the test needs its boolean: true for http, https
        // and mailto, false for another scheme or none.
        EXPECT_EQ(Jni::callBool("com/nuvikworks/desktop/Host", "open", "(Ljava/lang/String;)Z", c.address),
                  c.opened);
    }
    // Fetching text refuses a file address too and answers with an empty string.
    EXPECT_EQ(GlobalVarBridge::jniGetStringFromURL("file:///etc/passwd"), "");
}

// Waits (in real time: the banner arrives on a host thread) for a recorded event.
bool waitFor(const std::function<bool()>& seen) {
    // At most 1000 rounds of 10 ms, so roughly ten seconds before giving up. The condition is
    // tested before each sleep, so an event that is already there costs no wait.
    for (int i = 0; i < 1000; ++i) {
        if (seen()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Counts the banner wrapper's events only. "host" events are calls from C++ into Java, "callback"
// events come the other way.
size_t count(const char* ev, const char* method) {
    size_t n = 0;
    for (const auto& e : EventStream::recorded(ev))
        if (e["method"] == method && e["class"] == "com/nuvikworks/library/AdMobBannerWrapper") ++n;
    return n;
}

// The hide comes before the banner because main sets a delay of 20 ms for its arrival. When it
// does load, _allowBanner is already false, and that makes the callback hide it again.
TEST_F(DesktopHost, ABannerThatArrivesAfterTheHideIsHiddenAgain) {
    NuvikAds::showBanner();
    NuvikAds::hideBanner();  // before the banner arrives
    ASSERT_TRUE(waitFor([] { return count("callback", "onBannerLoaded") == 1; }));
    // show = hide + show, then our hide, then the hide the late banner provoked.
    ASSERT_TRUE(waitFor([] { return count("host", "hideBanner") == 3; }));
    // Lets the banner thread finish first, so that a surplus hide would already be recorded when
    // the count is checked again.
    Jni::callVoid("com/nuvikworks/desktop/DesktopBanner", "drain", "()V");
    EXPECT_EQ(count("host", "hideBanner"), 3u);  // no loop: a hide never calls back
    EXPECT_FALSE(NuvikAds::_allowBanner);
}

// The counterpart of the test above: the wish still stands when the banner loads, so the callback
// must not add a hide.
TEST_F(DesktopHost, ABannerThatArrivesWhileWantedStays) {
    NuvikAds::showBanner();
    ASSERT_TRUE(waitFor([] { return count("callback", "onBannerLoaded") == 1; }));
    // Let the host's banner thread finish handling the callback.
    Jni::callVoid("com/nuvikworks/desktop/DesktopBanner", "drain", "()V");
    EXPECT_EQ(count("host", "hideBanner"), 1u);  // only the one inside showBanner
    EXPECT_TRUE(NuvikAds::_allowBanner);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Log::setEchoToStderr(false);
    g_root = fs::temp_directory_path() / ("kb_desktop_host_" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run may carry this name, and its
    // host-uuid file would be taken over.
    fs::remove_all(g_root);
    fs::create_directories(g_root / "data");
    fs::create_directories(g_root / "assets");
    Files::setWritablePath((g_root / "data").string());
    Files::setAssetRoot((g_root / "assets").string());
    // The properties feed the tests: the package name, the pictures folder and the short banner
    // delay are each relied on above.
    const bool ok = startJvmHost(
        buildpaths::hostJar, {"-Xcheck:jni", "-Xrs", "-Dkb.package=com.nuvikworks.test",
                      "-Dkb.picturesDir=" + (g_root / "pictures").string(), "-Dkb.bannerDelayMillis=20"});
    // Without the host no test here could say anything useful, so the run fails at once.
    if (!ok) return 1;
    // The result is kept so that the folder can be removed before main returns it.
    const int rc = RUN_ALL_TESTS();
    fs::remove_all(g_root);
    return rc;
}

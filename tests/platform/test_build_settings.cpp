/*
 * Tests the named build settings and the masking of secrets in text and addresses. Settings, log
 * and event stream are reached through static calls and so shared by the whole process, which is
 * why the fixture resets them around each test. Overrides go in through set or setFromArgument and
 * are read back with get, while the log and the recorded events serve as evidence of what was
 * reported. The masking test depends on the settings too, because a value stored as a secret is
 * then hidden wherever it appears.
 */
#include <gtest/gtest.h>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/SecretMask.h"
#include "kb/BuildConfig.h"

using eng::BuildSettings;
using eng::SecretMask;

namespace {

class BuildSettingsTest : public ::testing::Test {
  protected:
    // Echo goes off first because several tests provoke log lines on purpose. Clearing and
    // resetting before recording starts means that later counts and searches see this test's
    // output only.
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        BuildSettings::reset();
        eng::EventStream::reset();
        eng::EventStream::startRecording();
    }
    void TearDown() override {
        BuildSettings::reset();
        eng::EventStream::reset();
        eng::Log::setEchoToStderr(true);
    }
};

TEST_F(BuildSettingsTest, DefaultsComeFromTheGeneratedHeader) {
    EXPECT_EQ(BuildSettings::get("content.base"), kb::build::kContentBase);
    EXPECT_EQ(BuildSettings::get("catalogue.base"), kb::build::kCatalogueBase);
    EXPECT_EQ(BuildSettings::get("archive.password").size(), 16u);
    EXPECT_EQ(BuildSettings::get("archive.marker").size(), 6u);
    const std::string key = BuildSettings::get("userdata.fallback_key");
    EXPECT_EQ(key.size(), 122u);
    // An empty string would pass this search as well, so the length check above is what proves
    // there are letters at all.
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    // The desktop build talks to no service (empty bases); a base that is set ends in "/".
    for (const char* base : {"content.base", "catalogue.base"}) {
        const std::string v = BuildSettings::get(base);
        // The empty case is tested first because back() on an empty string is undefined.
        EXPECT_TRUE(v.empty() || v.back() == '/') << base << " = " << v;
    }
    // Nor does it open pages, the store or mail: each of those buttons is hidden without its
    // address, so the defaults are empty.
    for (const char* page : {"page.more", "page.sticker", "page.facebook", "page.instagram", "page.twitter",
                             "page.googleplus", "store.prefix", "mail.address"})
        EXPECT_EQ(BuildSettings::get(page), "") << page;
    // An exact count: adding or removing a setting means changing it here.
    EXPECT_EQ(BuildSettings::names().size(), 15u);
    for (const std::string& n : BuildSettings::names()) EXPECT_TRUE(BuildSettings::isKnown(n)) << n;
}

TEST_F(BuildSettingsTest, SetOverridesAndResetRestores) {
    EXPECT_TRUE(BuildSettings::setFromArgument("catalogue.base=http://127.0.0.1:8080/"));
    EXPECT_EQ(BuildSettings::get("catalogue.base"), "http://127.0.0.1:8080/");
    EXPECT_TRUE(BuildSettings::setFromArgument("page.exit_marker=a=b"));  // value may hold '='
    EXPECT_EQ(BuildSettings::get("page.exit_marker"), "a=b");
    EXPECT_TRUE(BuildSettings::setFromArgument("page.more="));
    EXPECT_EQ(BuildSettings::get("page.more"), "");
    const char* bad[] = {"no-equals", "=value", "unknown.name=1"};
    for (const char* b : bad) {
        // Cleared on every round, so the single expected line belongs to this argument and not to
        // the one before.
        eng::Log::clear();
        EXPECT_FALSE(BuildSettings::setFromArgument(b)) << b;
        EXPECT_EQ(eng::Log::lines().size(), 1u) << b;
    }
    BuildSettings::reset();
    EXPECT_EQ(BuildSettings::get("catalogue.base"), kb::build::kCatalogueBase);
}

TEST_F(BuildSettingsTest, SecretsAreKnownAndNeverLogged) {
    const char* secret[] = {"content.key", "archive.password", "archive.marker", "userdata.fallback_key"};
    for (const char* s : secret) EXPECT_TRUE(BuildSettings::isSecret(s)) << s;
    const char* open[] = {"content.base", "catalogue.base", "page.more", "store.prefix", "page.sticker"};
    for (const char* s : open) EXPECT_FALSE(BuildSettings::isSecret(s)) << s;

    // A malformed argument that carries a secret does not echo it either.
    BuildSettings::setFromArgument("content.key=TopSecretValue1");
    // Without '=' there is no name to look up, and the next argument has a name that is not a
    // known setting, so in neither case can isSecret on the name tell that a secret is present.
    BuildSettings::setFromArgument("content.keyTopSecretValue2");
    BuildSettings::setFromArgument("contentkey=TopSecretValue3");
    for (const std::string& l : eng::Log::lines())
        EXPECT_EQ(l.find("TopSecretValue"), std::string::npos) << l;
    // Dumping the whole event searches all its fields, whatever they are called.
    for (const auto& e : eng::EventStream::recorded())
        EXPECT_EQ(e.dump().find("TopSecretValue"), std::string::npos);
}

TEST_F(BuildSettingsTest, MaskHidesSecretsInAddresses) {
    BuildSettings::set("content.key", "abc123secret");
    struct Case {
        std::string in, out;
    };
    // Two rules meet here. Parameters such as key, token and password are masked by name, in
    // either letter case and even when empty, but only on a whole-name match: monkey and keyboard
    // stay. The stored secret is masked by value, so it also disappears from a path. An '@' hides
    // what precedes it only in the host part, not after the first slash of the path.
    const Case cases[] = {
        {"https://h/api/app_open?key=abc123secret&platform=android&package=p",
         "https://h/api/app_open?key=<masked>&platform=android&package=p"},
        {"https://h/api?platform=android&KEY=other", "https://h/api?platform=android&KEY=<masked>"},
        {"https://h/api?token=t&x=1#frag", "https://h/api?token=<masked>&x=1#frag"},
        {"https://h/abc123secret/x", "https://h/<masked>/x"},
        {"https://user:pw@h/x?a=1", "https://<masked>@h/x?a=1"},
        {"https://h/x?a=1&b=2", "https://h/x?a=1&b=2"},
        {"https://h/path@at?monkey=1", "https://h/path@at?monkey=1"},
        {"https://h/x?password=&keyboard=3", "https://h/x?password=<masked>&keyboard=3"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretMask::url(c.in), c.out) << c.in;
    EXPECT_EQ(SecretMask::text("the key is abc123secret."), "the key is <masked>.");
    // Every default secret is masked too.
    for (const std::string& s : BuildSettings::secretValues())
        EXPECT_EQ(SecretMask::text("x" + s + "y"), "x<masked>y");
}

}  // namespace

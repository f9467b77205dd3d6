/*
 * Checks how alerts and outgoing addresses are handled with and without a desktop. Each test
 * starts from a cleared log, a recording event stream and an opener command that points to a small
 * shell script in a temporary folder. The script leaves an output file beside itself, so the
 * presence of that file shows that a process was started, and its content shows what the process
 * received. The first test sets no mode and expects events only; the others switch to desktop mode
 * and look at the output file, the log lines or the return value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/AlertBox.h"
#include "engine/platform/Files.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"

namespace {

class SystemUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::EventStream::reset();
        eng::EventStream::startRecording();
        // A stand-in opener that records how many arguments it got and the first one.
        recorder = dir / "opener.sh";
        // The output is written under a temporary name and then moved, so a test that polls for
        // the .out file never reads half of it. The printf format ends without a newline, so the
        // file holds exactly the argument count, a newline and the first argument.
        ASSERT_TRUE(eng::Files::write(recorder,
                                      "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"$0.out.tmp\"\n"
                                      "mv \"$0.out.tmp\" \"$0.out\"\n"));
        ::chmod(recorder.c_str(), 0755);
        eng::UrlOpener::setOpenerCommand(recorder);
    }
    // Presenters set by the tests capture locals of the test body by reference. Those locals are
    // gone by now, so the shared alert box must be reset before anything else shows an alert.
    void TearDown() override {
        eng::UrlOpener::reset();
        eng::AlertBox::reset();
        eng::Platform::reset();
        eng::EventStream::reset();
        eng::Log::setEchoToStderr(true);
    }
    TempDir dir;
    std::string recorder;
};

TEST_F(SystemUiTest, HeadlessRecordsAlertsAndAddressesWithoutShowingThem) {
    int shown = 0;
    eng::AlertBox::setPresenter([&](const std::string&, const std::string&) { ++shown; });
    eng::AlertBox::show("Connection Failed", "Could not connect to server.\nCheck your internet connection");
    EXPECT_TRUE(eng::UrlOpener::open("https://store.example/details?id=com.x"));
    const auto alerts = eng::EventStream::recorded("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["message"], "Connection Failed");
    // show() takes the message first and the title second, and the event keeps them under those
    // names.
    EXPECT_EQ(alerts[0]["title"], "Could not connect to server.\nCheck your internet connection");
    const auto urls = eng::EventStream::recorded("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], "https://store.example/details?id=com.x");
    EXPECT_EQ(shown, 0);
    // A process started by mistake would need a moment to write its file, so checking at once
    // could pass wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(eng::Files::exists(recorder + ".out"));  // nothing was started
}

TEST_F(SystemUiTest, DesktopStartsTheOpenerWithTheAddressAsOneArgument) {
    eng::Platform::setMode(eng::Platform::Mode::Desktop);
    std::string seenTitle;
    // The presenter gets the title first, the reverse of show(): show("m", "t") must arrive here
    // as "t".
    eng::AlertBox::setPresenter([&](const std::string& t, const std::string&) { seenTitle = t; });
    eng::AlertBox::show("m", "t");
    EXPECT_EQ(seenTitle, "t");

    // Quotes, semicolons, pipes and command substitutions would all act if a shell parsed the
    // address; the first one would then create the file "pwned".
    const std::string tricky[] = {"https://h/x?a=1&b=2;touch '" + dir.path() + "pwned'",
                                  "mailto:info@example.com?subject=$(id)`id` \"quoted\"",
                                  "market://details?id=com.x | cat"};
    for (const std::string& url : tricky) {
        SCOPED_TRACE(url);
        // Without this the file left by the previous address would end the wait below at once.
        eng::Files::remove(recorder + ".out");
        ASSERT_TRUE(eng::UrlOpener::open(url));
        ASSERT_TRUE(pumpUntil([&] { return eng::Files::exists(recorder + ".out"); }));
        EXPECT_EQ(eng::Files::readText(recorder + ".out"), "1\n" + url);
    }
    EXPECT_FALSE(eng::Files::exists(dir / "pwned"));
}

TEST_F(SystemUiTest, AddressesWithoutSchemeAreRefused) {
    eng::Platform::setMode(eng::Platform::Mode::Desktop);
    // Covers a leading dash that an opener could take for an option, a missing scheme, an empty
    // string, a scheme starting with a digit and a scheme with nothing after it.
    const char* bad[] = {"--help", "-x https://h/", "www.example.com", "", "1http://h", "http:"};
    for (const char* url : bad) {
        eng::Log::clear();
        EXPECT_FALSE(eng::UrlOpener::open(url)) << url;
        EXPECT_EQ(eng::Log::lines().size(), 1u);
    }
    EXPECT_TRUE(eng::EventStream::recorded("url").empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(eng::Files::exists(recorder + ".out"));
}

TEST_F(SystemUiTest, OnlyPagesMailAndStoreLinksAreOpened) {
    eng::Platform::setMode(eng::Platform::Mode::Desktop);
    // These are well formed but have schemes outside the permitted ones; "FILE:" shows that
    // capitals don't help.
    const char* bad[] = {"file:///etc/passwd", "javascript:alert(1)", "ssh://host/", "FILE:/tmp/x",
                         "steam://run/1", "data:text/html,<b>x</b>"};
    for (const char* url : bad) {
        eng::Log::clear();
        EXPECT_FALSE(eng::UrlOpener::open(url)) << url;
        EXPECT_EQ(eng::Log::lines().size(), 1u) << url;
    }
    EXPECT_TRUE(eng::EventStream::recorded("url").empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(eng::Files::exists(recorder + ".out"));
    // Asks only for the verdict on the scheme, so no opener is started here; "HTTPS" must match in
    // capitals too.
    for (const char* good : {"HTTPS://h/", "http://h/", "mailto:a@b.c", "market://details?id=x"})
        EXPECT_TRUE(eng::UrlOpener::isAllowedScheme(good)) << good;
}

TEST_F(SystemUiTest, MissingOpenerIsOneLogLine) {
    eng::Platform::setMode(eng::Platform::Mode::Desktop);
    // This path is never created in the temporary folder, so the failure to start must already be
    // known when open() returns.
    eng::UrlOpener::setOpenerCommand(dir / "no-such-opener");
    EXPECT_FALSE(eng::UrlOpener::open("https://h/"));
    EXPECT_EQ(eng::Log::lines().size(), 1u);
}

}  // namespace

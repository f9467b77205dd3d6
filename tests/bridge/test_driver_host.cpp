// The scripted driver with and without --jvm-host: the same run, with the host's answers or
// with failed lookups, and the program runs to its end either way.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildPaths.h"

namespace {

using Json = nlohmann::json;

// A default-made run counts as failed: status is -1 and there are no events. Once the driver has
// run, status is the raw value from pclose, which is 0 only if the command exited normally with
// code 0.
struct DriverRun {
    int status = -1;
    std::vector<Json> events;
};

// `extra` goes into the shell command as it is, so a caller must quote paths in it. The driver's
// stderr is dropped; only stdout is read.
DriverRun runDriver(const std::string& extra) {
    // The process id keeps test processes running side by side out of each other's data directory.
    // Runs within one process share the name, so the directory is removed after each.
    const auto data =
        std::filesystem::temp_directory_path() / ("kb_driver_host_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    const std::string cmd = std::string("'") + buildpaths::jvmDriver + "' --headless --data-dir '" +
                            data.string() + "' " + extra + " -e 'wait 1' -e quit 2>/dev/null";
    DriverRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string line;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // With exceptions off, a line that is not JSON parses to a discarded value and is skipped.
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_discarded()) r.events.push_back(j);
        line.clear();
    }
    // pclose waits for the driver to end, so the directory is not removed under a running program.
    r.status = pclose(p);
    std::filesystem::remove_all(data);
    return r;
}

// Keeps the order of the output, which the tests compare index by index with kExpected.
std::vector<Json> hostCalls(const DriverRun& r) {
    std::vector<Json> out;
    for (const Json& e : r.events)
        if (e.value("ev", "") == "host") out.push_back(e);
    return out;
}

bool sawQuit(const DriverRun& r) {
    for (const Json& e : r.events)
        if (e.value("ev", "") == "ok" && e.value("cmd", "") == "quit") return true;
    return false;
}

const char* kExpected[][2] = {
    {"com/nuvikworks/library/FirebaseWrapper", "logScreen"},
    {"com/nuvikworks/wrapper/CreativeWrapper", "getPackageName"},
    {"com/nuvikworks/wrapper/CreativeWrapper", "isTablet"},
    {"com/nuvikworks/library/AdMobBannerWrapper", "hideBanner"},
    {"com/nuvikworks/library/AdMobBannerWrapper", "showBanner"},
};

TEST(DriverHost, WithoutTheJavaHostEveryCallIsAFailedLookupAndTheGameRunsOn) {
    const DriverRun r = runDriver("");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(sawQuit(r));
    const auto calls = hostCalls(r);
    // Must be an ASSERT: the loop below runs to calls.size() and indexes kExpected with it.
    ASSERT_EQ(calls.size(), std::size(kExpected));
    size_t lookupLines = 0;
    for (const Json& e : r.events)
        if (e.value("ev", "") == "log" && e.value("text", "").rfind("JNI lookup failed: ", 0) == 0)
            ++lookupLines;
    EXPECT_EQ(lookupLines, calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i]["class"], kExpected[i][0]);
        EXPECT_EQ(calls[i]["method"], kExpected[i][1]);
        EXPECT_EQ(calls[i]["found"], false);
    }
}

TEST(DriverHost, WithTheJavaHostTheSameCallsAreAnswered) {
    const DriverRun r = runDriver(std::string("--jvm-host '") + buildpaths::hostJar + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(sawQuit(r));
    const auto calls = hostCalls(r);
    // More calls than the table holds are accepted here, since an answered call may lead to
    // others; only the first five are compared.
    ASSERT_GE(calls.size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        EXPECT_EQ(calls[i]["class"], kExpected[i][0]);
        EXPECT_EQ(calls[i]["method"], kExpected[i][1]);
        EXPECT_EQ(calls[i]["found"], true);
    }
    for (const Json& e : r.events)
        if (e.value("ev", "") == "log") {
            EXPECT_EQ(e["text"].get<std::string>().find("JNI lookup failed"), std::string::npos) << e["text"];
        }
}

}  // namespace

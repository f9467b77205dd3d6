#pragma once
// The command line every form of the program takes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Size.h"

namespace eng {

struct LaunchOptions {
    bool headless = false;
    std::string scriptFile;             // --script FILE, "-" = standard input
    std::vector<std::string> commands;  // -e CMD, in order (run after the script file)
    std::optional<uint32_t> seed;       // --seed N
    Size window{1024, 768};             // --window WxH
    bool windowGiven = false;           // --window was on the command line
    // The desktop window's size and full-screen state come from and go to the stored settings.
    // Set for a parsed command line; options made by hand (tests) leave the store alone.
    bool keepWindow = false;
    bool fullscreen = false;                                    // --fullscreen
    std::string dataDir;                                        // --data-dir DIR
    std::string assetsDir;                                      // --assets DIR
    std::vector<std::pair<std::string, std::string>> settings;  // --set key=value
    std::string jvmHostClasspath;                               // --jvm-host CLASSPATH
    bool javaHost = false;                                      // --java-host (the installed one)
    std::string lang;                                           // --lang CODE
    bool verbose = false;                                       // --verbose
    // Headless runs play through the desktop's mixer instead of only keeping time (recordings
    // of the real output with SDL's disk audio driver).
    bool mixer = false;  // --mixer
    bool help = false;
    bool version = false;  // --version

    // Parses argv (without argv[0]); on failure returns false and sets `error` to one sentence.
    static bool parse(const std::vector<std::string>& args, LaunchOptions& out, std::string& error);
    static const char* usage();
};

}  // namespace eng

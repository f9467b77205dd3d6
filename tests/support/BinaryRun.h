#pragma once
// The game binary as a user runs it: its arguments (each quoted for the shell), optional
// standard input, the standard output split into lines (the event stream) and the standard
// error kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/EventStream.h"

class BinaryRun {
  public:
    int code = -1;  // exit code; -1 when it did not exit normally
    std::vector<std::string> lines;
    std::string err;

    // Every output line as an event; a line that is no JSON fails the test.
    std::vector<eng::Json> events() const {
        std::vector<eng::Json> out;
        for (const std::string& l : lines) {
            eng::Json j = eng::Json::parse(l, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "not JSON: " << l;
            if (!j.is_discarded()) out.push_back(j);
        }
        return out;
    }

    static BinaryRun of(const std::string& binary, const std::vector<std::string>& args,
                        const std::string& input = "") {
        static int runs = 0;
        const auto dir = std::filesystem::temp_directory_path();
        const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(++runs);
        const std::string errFile = (dir / ("kb_err_" + tag)).string();
        const std::string inFile = (dir / ("kb_in_" + tag)).string();
        std::ofstream(inFile) << input;
        std::string cmd = quote(binary);
        for (const std::string& a : args) cmd.append(" ").append(quote(a));
        cmd.append(" <").append(quote(inFile)).append(" 2>").append(quote(errFile));
        BinaryRun r;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            std::string out;
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            const int status = ::pclose(p);
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::istringstream in(out);
            for (std::string l; std::getline(in, l);) r.lines.push_back(l);
        }
        std::stringstream es;
        es << std::ifstream(errFile).rdbuf();
        r.err = es.str();
        std::filesystem::remove(errFile);
        std::filesystem::remove(inFile);
        return r;
    }

  private:
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
};

#pragma once
// The game binary as a user runs it: its arguments (each quoted for the shell), optional
// standard input (given at once, or fed line by line while it runs), the standard output split into lines
// (the event stream) and the standard error kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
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
        const std::string inFile = tempName("kb_in_");
        std::ofstream(inFile) << input;
        BinaryRun r = run(binary, args, inFile);
        std::filesystem::remove(inFile);
        return r;
    }

    // Standard input written while the program runs (give it "--script -"): `feed` gets a
    // function that sends one line, and may wait between lines for what the program should
    // have done by then in real time (a request a server must have read before the quit).
    static BinaryRun fed(const std::string& binary, const std::vector<std::string>& args,
                         const std::function<void(const std::function<void(const std::string&)>&)>& feed) {
        const std::string fifo = tempName("kb_fifo_");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
        std::thread writer([&] {
            // Opens once the shell has opened the other end for the program's standard input.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return;
            ::signal(SIGPIPE, SIG_IGN);  // a program that has gone reads no more lines
            feed([fd](const std::string& line) {
                const std::string l = line + "\n";
                for (size_t done = 0; done < l.size();) {
                    const ssize_t n = ::write(fd, l.data() + done, l.size() - done);
                    if (n <= 0) return;
                    done += static_cast<size_t>(n);
                }
            });
            ::close(fd);
        });
        BinaryRun r = run(binary, args, fifo);
        // A program that never started never opened the pipe: let the writer's open return.
        const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (unblock >= 0) ::close(unblock);
        std::filesystem::remove(fifo);
        return r;
    }

  private:
    static std::string tempName(const std::string& prefix) {
        static int runs = 0;
        return (std::filesystem::temp_directory_path() /
                (prefix + std::to_string(::getpid()) + "_" + std::to_string(++runs)))
            .string();
    }

    static BinaryRun run(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& inFile) {
        const std::string errFile = tempName("kb_err_");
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
        return r;
    }

    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
};

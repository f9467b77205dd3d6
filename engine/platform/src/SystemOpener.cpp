// The desktop's opener: the program (xdg-open by default) gets the address as its only argument.
#include "SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace eng {

bool openWithSystem(const std::string& program, const std::string& address) {
    // No shell: the address is one argument vector entry, whatever characters it holds.
    std::string arg0 = program;
    std::string arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = program.find('/') != std::string::npos
                       ? posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                       : posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::print("UrlOpener: cannot start %s: %s", program.c_str(), std::strerror(rc));
        return false;
    }
    // Reap the opener so it leaves no zombie; it usually exits at once.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace eng

#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SecretMask.h"

extern char** environ;

namespace eng {
namespace {

constexpr const char* kDefaultOpener = "xdg-open";

std::mutex g_mutex;
std::string& opener() {
    static std::string o = kDefaultOpener;
    return o;
}

}  // namespace

bool UrlOpener::hasScheme(std::string_view url) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':') return i + 1 < url.size();
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

bool UrlOpener::isAllowedScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "market";
}

bool UrlOpener::open(std::string_view url) {
    const std::string address(url);
    const std::string shown = SecretMask::url(address);
    // The opener takes its argument as an option when it starts with "-"; an address with a
    // scheme never does.
    if (!hasScheme(address)) {
        Log::print("UrlOpener: refused address without a scheme: %s", shown.c_str());
        return false;
    }
    // Addresses also come from outside (the catalogue, links on the maker's page): only pages,
    // mail and store links are handed on, never local files or whatever else a handler is
    // registered for.
    if (!isAllowedScheme(address)) {
        Log::print("UrlOpener: refused address of a scheme that is not a page, mail or store: %s",
                   shown.c_str());
        return false;
    }
    EventStream::emit("url", Json{{"url", shown}});
    if (!Platform::isDesktop()) return true;

    std::string program;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        program = opener();
    }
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

void UrlOpener::setOpenerCommand(std::string_view program) {
    std::lock_guard<std::mutex> lock(g_mutex);
    opener() = program.empty() ? std::string(kDefaultOpener) : std::string(program);
}

void UrlOpener::reset() {
    setOpenerCommand({});
}

}  // namespace eng

#include "engine/platform/UrlOpener.h"

#include <cctype>
#include <mutex>

#include "SystemOpener.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SecretMask.h"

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
    return openWithSystem(program, address);
}

void UrlOpener::setOpenerCommand(std::string_view program) {
    std::lock_guard<std::mutex> lock(g_mutex);
    opener() = program.empty() ? std::string(kDefaultOpener) : std::string(program);
}

void UrlOpener::reset() {
    setOpenerCommand({});
}

}  // namespace eng

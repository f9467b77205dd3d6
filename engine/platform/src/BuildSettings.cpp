/*
 * Holds the program's named settings: a compiled-in table fixes which names exist, their default
 * values and which are secret, and a map holds values set at run time. Reads look in the map first
 * and fall back to the table, so an override hides the default until a reset. Writes are checked
 * against the table, so the map never gains an unknown name. One mutex guards the map; the table
 * is constant and needs none.
 */
#include "engine/platform/BuildSettings.h"

#include <cassert>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "kb/BuildConfig.h"

namespace eng {
namespace {

struct Entry {
    const char* name;
    const char* value;
    bool secret;
};

constexpr Entry kEntries[] = {
    {"content.base", kb::build::kContentBase, false},
    {"content.key", kb::build::kContentKey, true},
    {"catalogue.base", kb::build::kCatalogueBase, false},
    {"page.more", kb::build::kPageMore, false},
    {"page.exit_marker", kb::build::kPageExitMarker, false},
    {"page.facebook", kb::build::kPageFacebook, false},
    {"page.instagram", kb::build::kPageInstagram, false},
    {"page.twitter", kb::build::kPageTwitter, false},
    {"page.googleplus", kb::build::kPageGoogleplus, false},
    {"page.sticker", kb::build::kPageSticker, false},
    {"store.prefix", kb::build::kStorePrefix, false},
    {"mail.address", kb::build::kMailAddress, false},
    {"archive.password", kb::build::kArchivePassword, true},
    {"archive.marker", kb::build::kArchiveMarker, true},
    {"userdata.fallback_key", kb::build::kUserdataFallbackKey, true},
};

// The result points into the constant table, so it stays valid without the lock.
const Entry* find(std::string_view name) {
    for (const Entry& e : kEntries) {
        if (name == e.name) return &e;
    }
    return nullptr;
}

// Overrides are read by worker threads too (masking request addresses), hence the lock.
struct Overrides {
    std::mutex mutex;
    // The transparent comparator lets a lookup take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

}  // namespace

std::string BuildSettings::get(std::string_view name) {
    const Entry* e = find(name);
    // An unknown name stops a build with asserts on; with NDEBUG it is logged and reads as empty.
    assert(e && "unknown build setting");
    if (!e) {
        Log::print("BuildSettings: unknown setting %.*s", static_cast<int>(name.size()), name.data());
        return {};
    }
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    auto it = o.values.find(name);
    // Returned as a copy made under the lock, so a later set or reset cannot change what the
    // caller holds.
    return it != o.values.end() ? it->second : std::string(e->value);
}

bool BuildSettings::set(std::string_view name, std::string_view value) {
    const Entry* e = find(name);
    if (!e) {
        Log::print("BuildSettings: unknown setting %.*s", static_cast<int>(name.size()), name.data());
        return false;
    }
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.values[std::string(name)] = std::string(value);
    return true;
}

bool BuildSettings::setFromArgument(std::string_view arg) {
    // Splits at the first '=', so "page.more=a=b" sets page.more to "a=b", and "page.more=" stores
    // an empty override that still hides the default.
    const size_t eq = arg.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        // The text may hold a secret value: say only that it is malformed.
        Log::line("BuildSettings: --set expects name=value");
        return false;
    }
    return set(arg.substr(0, eq), arg.substr(eq + 1));
}

bool BuildSettings::isKnown(std::string_view name) {
    return find(name) != nullptr;
}

bool BuildSettings::isSecret(std::string_view name) {
    const Entry* e = find(name);
    return e && e->secret;
}

std::vector<std::string> BuildSettings::names() {
    std::vector<std::string> out;
    for (const Entry& e : kEntries) out.emplace_back(e.name);
    return out;
}

std::vector<std::string> BuildSettings::secretValues() {
    std::vector<std::string> out;
    for (const Entry& e : kEntries) {
        if (!e.secret) continue;
        // get takes the mutex itself, and it is not recursive: holding it around this loop would
        // deadlock.
        std::string v = get(e.name);
        if (!v.empty()) out.push_back(std::move(v));
    }
    return out;
}

void BuildSettings::reset() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.values.clear();
}

}  // namespace eng

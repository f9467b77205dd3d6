/*
 * Lists the user's locales from the environment, the LANGUAGE entries first, then one locale
 * variable's value, all unparsed and possibly repeated.
 */
#include "engine/platform/UserLanguages.h"

#include <cstdlib>

namespace eng {

std::vector<std::string> UserLanguages::fromEnvironment() {
    return fromEnvironment([](const char* name) { return std::getenv(name); });
}

std::vector<std::string> UserLanguages::fromEnvironment(const Lookup& getenv) {
    std::vector<std::string> out;
    if (const char* list = getenv("LANGUAGE")) {
        std::string entry;
        // The terminator also ends an entry, so the last one is kept; "de::en" gives de and en.
        for (const char* p = list;; ++p) {
            if (*p == ':' || *p == '\0') {
                if (!entry.empty()) out.push_back(entry);
                entry.clear();
                if (*p == '\0') break;
            } else {
                entry += *p;
            }
        }
    }
    // In POSIX order of precedence: the first non-empty value wins, and an empty one counts as
    // unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value && *value) {
            out.emplace_back(value);
            break;
        }
    }
    return out;
}

}  // namespace eng

/*
 * Maps language numbers to codes and back through the kKode table, where a language's index is its
 * number. The lookups share count() as their bound, so the table in Languages.inc alone sets how
 * many languages there are. choose() cuts each wanted entry down to its bare language code and
 * asks fromCode() for it.
 */
#include "app/Languages.h"

#include <cctype>
#include <iterator>

namespace {
// kKode: the codes in number order.
#include "Languages.inc"
}  // namespace

int Languages::count() {
    return static_cast<int>(std::size(kKode));
}

const char* Languages::code(int language) {
    return language >= 0 && language < count() ? kKode[language] : nullptr;
}

int Languages::fromCode(std::string_view code) {
    for (int i = 0; i < count(); ++i)
        if (code == kKode[i]) return i;
    return -1;
}

std::string Languages::catalogue(int language) {
    const char* c = code(language);
    return c ? std::string("locale/") + c + ".mo" : std::string();
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int Languages::choose(const std::vector<std::string>& wanted) {
    bool other = false;
    for (const std::string& entry : wanted) {
        // "de_DE.UTF-8@euro" -> "de" and "de_de"; "zh-Hant-TW" -> "zh" and "zh-hant-tw".
        const std::string all = lower(entry.substr(0, entry.find_first_of(".@")));
        const std::string language = all.substr(0, all.find_first_of("_-"));
        if (language.empty() || language == "c" || language == "posix") continue;
        // A traditional entry is passed over without ending the search, so a later one can still
        // win: zh_TW followed by id returns 0. With zh_TW alone, other stays set and the answer is
        // 1.
        if (language == "zh") {
            const bool traditional = all.find("hant") != std::string::npos || all.find("tw") != std::string::npos ||
                                     all.find("hk") != std::string::npos || all.find("mo") != std::string::npos;
            if (traditional) {
                other = true;
                continue;
            }
        }
        const int found = fromCode(language);
        if (found >= 0) return found;
        other = true;
    }
    return other ? 1 : 0;
}

#include "app/Languages.h"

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

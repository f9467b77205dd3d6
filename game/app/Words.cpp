#include "app/Words.h"

#include "app/GlobalVar.h"
#include "app/Languages.h"

std::map<int, eng::MessageCatalog> Words::catalogs_;

const eng::MessageCatalog& Words::catalog(int language) {
    auto it = catalogs_.find(language);
    if (it != catalogs_.end()) return it->second;
    eng::MessageCatalog& c = catalogs_[language];
    // A language the game does not have reads as the written words; one that it has but whose
    // file is missing logs one line (once) and does the same.
    const std::string path = Languages::catalogue(language);
    if (!path.empty()) c.loadFile(path);
    return c;
}

std::string Words::tr(const std::string& text) {
    return tr(text, GlobalVar::language);
}

std::string Words::tr(const std::string& text, int language) {
    return catalog(language).translate(text);
}

std::string Words::trc(const char* context, const std::string& text) {
    return trc(context, text, GlobalVar::language);
}

std::string Words::trc(const char* context, const std::string& text, int language) {
    return catalog(language).translate(text, context);
}

void Words::reset() {
    catalogs_.clear();
}

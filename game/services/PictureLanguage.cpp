#include "services/PictureLanguage.h"

#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

std::string PictureLanguage::loadedRoot_;
std::map<int, std::unordered_set<std::string>> PictureLanguage::lists_;
std::unordered_set<std::string> PictureLanguage::reported_;

std::string PictureLanguage::languagePath(const std::string& key, const std::string& folder) {
    // Only the first slash counts, so "gfx/a/b.png" with "en" gives "gfx/en/a/b.png".
    const size_t slash = key.find('/');
    if (slash == std::string::npos) return folder + "/" + key;
    return key.substr(0, slash + 1) + folder + "/" + key.substr(slash + 1);
}

std::string PictureLanguage::listFor(int language) {
    const char* code = Languages::code(language);
    if (language == 0 || !code) return {};
    return std::string("internal/data/pictures_") + code + ".txt";
}

const std::unordered_set<std::string>& PictureLanguage::load(const std::string& root, int language) {
    // The resource root can change once (a stored root read after start): the lists are the
    // ones under the root pictures come from.
    if (loadedRoot_ != root) {
        lists_.clear();
        loadedRoot_ = root;
    }
    auto found = lists_.find(language);
    if (found != lists_.end()) return found->second;
    std::unordered_set<std::string>& names = lists_[language];
    const std::string list = root + listFor(language);
    const std::string text = eng::Files::exists(list) ? eng::Files::readText(list) : std::string();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') names.insert(line);
        start = end + 1;
    }
    if (names.empty())
        eng::Log::print("NuvikRes: no pictures of language %s listed in %s, all shown in Indonesian",
                        Languages::code(language), list.c_str());
    return names;
}

std::string PictureLanguage::resolve(const std::string& root, const std::string& key) {
    const int language = GlobalVar::language;
    if (listFor(language).empty()) return key;
    if (!load(root, language).count(key)) return key;
    const std::string own = languagePath(key, Languages::code(language));
    if (eng::Files::exists(root + own)) return own;
    if (reported_.insert(root + own).second)
        eng::Log::print("NuvikRes: picture %s missing, %s shown", (root + own).c_str(), key.c_str());
    return key;
}

void PictureLanguage::reset() {
    loadedRoot_.clear();
    lists_.clear();
    reported_.clear();
}

/*
 * Chooses the file for a picture key: resolve returns the key unchanged unless the language is 1,
 * the key is in the list and its English file exists. The list is read on first need and kept for
 * one root, while the reported misses outlive a change of root until reset.
 */
#include "services/PictureLanguage.h"

#include "app/GlobalVar.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

bool PictureLanguage::loaded_ = false;
std::string PictureLanguage::loadedRoot_;
std::unordered_set<std::string> PictureLanguage::english_;
std::unordered_set<std::string> PictureLanguage::reported_;

std::string PictureLanguage::languagePath(const std::string& key, const std::string& folder) {
    // Only the first slash counts, so "gfx/a/b.png" with "en" gives "gfx/en/a/b.png".
    const size_t slash = key.find('/');
    if (slash == std::string::npos) return folder + "/" + key;
    return key.substr(0, slash + 1) + folder + "/" + key.substr(slash + 1);
}

void PictureLanguage::load(const std::string& root) {
    // The resource root can change once (a stored root read after start): the list is the one
    // under the root pictures come from.
    if (loaded_ && loadedRoot_ == root) return;
    // Set before reading, so a missing or empty list is not read and logged again for each
    // picture.
    loaded_ = true;
    loadedRoot_ = root;
    english_.clear();
    const std::string list = root + kEnglishList;
    const std::string text = eng::Files::exists(list) ? eng::Files::readText(list) : std::string();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline is still taken; start then passes the end and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') english_.insert(line);
        start = end + 1;
    }
    if (english_.empty())
        eng::Log::print("NuvikRes: no English pictures listed in %s, all shown in Indonesian", list.c_str());
}

std::string PictureLanguage::resolve(const std::string& root, const std::string& key) {
    if (GlobalVar::language != 1) return key;
    load(root);
    if (!english_.count(key)) return key;
    const std::string english = languagePath(key, "en");
    if (eng::Files::exists(root + english)) return english;
    // insert reports true only for a path not yet in the set, which limits the log to one line
    // each.
    if (reported_.insert(root + english).second)
        eng::Log::print("NuvikRes: English picture %s missing, %s shown", (root + english).c_str(),
                        key.c_str());
    return key;
}

void PictureLanguage::reset() {
    loaded_ = false;
    loadedRoot_.clear();
    english_.clear();
    reported_.clear();
}

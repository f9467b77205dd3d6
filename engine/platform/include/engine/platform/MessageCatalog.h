#pragma once
// One compiled message catalogue (the .mo files msgfmt writes): the translations of one
// language, looked up by the source text and, where a text needs one, its context. A catalogue
// that was not loaded, or a text it does not hold, gives the source text back, so a missing or
// partial translation shows the source words rather than nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class MessageCatalog {
  public:
    // Reads the bytes of a .mo file (either byte order). A file that is not one, or whose tables
    // point outside it, loads nothing, logs one line naming `what` and returns false.
    bool load(const std::vector<uint8_t>& bytes, std::string_view what);
    // Loads a file of the asset tree (Files); a missing file logs one line and returns false.
    bool loadFile(std::string_view path);
    void clear();

    // The translation of `source`, or `source` itself. context "" is the text without one.
    const std::string& translate(const std::string& source, std::string_view context = {}) const;
    bool empty() const { return table_.empty(); }
    size_t size() const { return table_.size(); }

  private:
    // "context\x04source" as gettext joins them -> translation (the first plural form).
    std::unordered_map<std::string, std::string> table_;
    mutable std::string key_;
};

}  // namespace eng

#pragma once
// Which file shows a picture in the game's language. A picture that carries words has a form per
// language at the same path with the language's code after its top folder
// (gfx/ButtonBelajar1.png -> gfx/en/ButtonBelajar1.png, gfx/de/ButtonBelajar1.png), as the voices
// have sfx/voices_en beside sfx. The asset tree lists each language's pictures in
// internal/data/pictures_<code>.txt (listFor), so pictures without words (which have no form of
// their own) are never looked for there. Under language 0, and any language without pictures of
// its own, every picture is its own file.
//
// A listed picture that is missing falls back to the Indonesian one with one log line per
// picture; a missing list falls back for every picture with one log line. Main thread only.
#include <map>
#include <string>
#include <unordered_set>

class PictureLanguage {
  public:
    static constexpr const char* kEnglishList = "internal/data/pictures_en.txt";

    // "internal/data/pictures_de.txt": the list of a language's pictures; empty for language 0
    // and outside the languages.
    static std::string listFor(int language);

    // The path below root to load for the picture at key (a path below root such as
    // "gfx/ButtonBelajar1.png"), in the language of GlobalVar::language.
    static std::string resolve(const std::string& root, const std::string& key);
    // "gfx/ButtonBelajar1.png" with folder "en" -> "gfx/en/ButtonBelajar1.png"; a key with no
    // top folder gets the folder in front ("en/a.png").
    static std::string languagePath(const std::string& key, const std::string& folder);

    // Forgets the lists and the reported misses (tests; a new resource root).
    static void reset();

  private:
    static const std::unordered_set<std::string>& load(const std::string& root, int language);

    static std::string loadedRoot_;
    static std::map<int, std::unordered_set<std::string>> lists_;
    static std::unordered_set<std::string> reported_;
};

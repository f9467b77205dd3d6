#pragma once
// The game's languages by number (GlobalVar::language): 0 Indonesian, 1 English, then the others
// of assets/catalogue/languages.tsv. The code names a language's word catalogue
// (locale/CODE.mo) and its folders in the asset tree (sfx/voices_CODE, gfx/CODE).
#include <string>
#include <string_view>
#include <vector>

class Languages {
  public:
    static int count();
    // "id", "en", ...; nullptr outside 0 to count() - 1.
    static const char* code(int language);
    // The number of a code ("en" -> 1); -1 for a code the game does not have.
    static int fromCode(std::string_view code);
    // "locale/en.mo": the word catalogue of a language; empty outside.
    static std::string catalogue(int language);
    // The language for a run that was given none, from the user's languages most wanted first
    // ("de_DE.UTF-8", "fr", "zh-Hans-CN"; eng::UserLanguages, the browser's list): the first the
    // game has wins; only "C", "POSIX" or nothing gives language 0; languages the game does
    // not have give English (1). Traditional Chinese is not the Simplified Chinese the game has.
    static int choose(const std::vector<std::string>& wanted);
};

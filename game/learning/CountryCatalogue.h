#pragma once
// The country catalogue: five continents (benua), their regions (bagian) and 188 countries, all
// numbered from 1, compiled into the program. Every flag picture and spoken name follows from the
// triple (benua, bagian, n) alone, so the scenes never keep their own copies of the paths. What
// each is called, in every language, comes from CountryNames (CLDR's names by the country's code).
//
// The learning scene and the quiz read their names through their own calls (isiNamaBelajar,
// isiNamaKuis); both show the same name of a country.
//
// Lookups outside the table return 0, nullptr or an empty text; nothing here asserts, because the
// numbers come from scene state and a wrong one must only show nothing.
#include <string>

class CountryCatalogue {
  public:
    static constexpr int kJumlahBenua = 5;
    static constexpr int kMaxBagian = 5;   // regions of the largest continent
    static constexpr int kMaxNegara = 18;  // countries of the largest region, (2, 2)
    static constexpr int kTotalNegara = 188;

    // Number of regions of a continent (0 outside 1..5).
    static int jumlahBagian(int benua);
    // Number of countries of a region (0 outside the table).
    static int jumlahNegara(int benua, int bagian);
    // Number of countries of a whole continent (0 outside 1..5).
    static int jumlahNegaraBenua(int benua);
    // Countries of the whole catalogue (sum over the table; 188).
    static int totalNegara();
    static bool isValid(int benua, int bagian, int n);

    // The names shown in a language (GlobalVar::language; one the game does not have reads as
    // language 0); nullptr outside the catalogue. A continent ("Australia", "Amerika", ...):
    static const char* namaBenua(int benua, int language = 0);
    // A region, as the learning scene shows it:
    static const char* namaBagian(int benua, int bagian, int language = 0);
    // A country, as the learning scene and the quiz show it:
    static const char* namaNegara(int benua, int bagian, int n, int language = 0);

    // Fills what the learning scene holds: the continent's region names (entry bagian-1), then the
    // chosen region's learning names (entry n-1). A continent outside the table fills nothing; a
    // region outside the continent fills the region names only. Entries beyond the counts are left
    // as they were. Returns how many country entries were filled, in the language given
    // (GlobalVar::language).
    static int isiNamaBelajar(int benua, int bagian, const char* (&namaBagian)[kMaxBagian],
                              const char* (&namaNegara)[kMaxNegara], int language = 0);
    // Fills the quiz's country names of a region; a pair outside the table fills nothing.
    // Returns how many entries were filled.
    static int isiNamaKuis(int benua, int bagian, const char* (&namaNegara)[kMaxNegara], int language = 0);

    // "gfx/Bendera/4/1/10.png": the full path the learning scene and the quiz load directly.
    static std::string pathBendera(int benua, int bagian, int n);
    // "Bendera/4/1/10.png": the same picture named for the resource helpers (graphics folder implied).
    static std::string namaGambarBendera(int benua, int bagian, int n);
    // "sfx/bendera/4/1/10": the spoken country name, as a sound name without extension.
    static std::string suaraNegara(int benua, int bagian, int n);
    // "sfx/bendera/4/1/nama-bagian": the spoken region name.
    static std::string suaraBagian(int benua, int bagian);
    // "sfx/benua_australia" ... "sfx/benua_eropa"; empty outside.
    static std::string suaraBenua(int benua);
    // "ButtonBenuaAsia1.png"; empty outside.
    static std::string gambarTombolBenua(int benua);
    // "ButtonAsia3.png" for region 3 of Asia; empty outside.
    static std::string gambarTombolBagian(int benua, int bagian);
    // "gfx/TitleBenua3.png"; empty outside.
    static std::string gambarJudulBenua(int benua);
};

/*
 * Checks the static country table, which is addressed by continent b, region g and country n, all
 * counted from 1, and the names, picture paths and sound paths derived from those numbers.
 * Expected counts and names are written out here, so the catalogue is compared with a second
 * source and not with itself. The fill functions, which write names into arrays of the caller, are
 * tested with a sentinel pointer that shows exactly which entries were written. One test covers
 * the static variables of CustomVar, which outlive a test and so are reset at its start and end.
 * The last group repeats the name checks in English and tries language numbers that do not exist.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "learning/CountryCatalogue.h"
#include "learning/CountryNames.h"
#include "learning/CustomVar.h"

using C = CountryCatalogue;

namespace {

// Country counts per region, written out independently of the catalogue's table, continent by
// continent, in the order the chooser assigns them.
const std::vector<std::vector<int>> kCounts = {
    {1, 13}, {3, 18, 12}, {7, 11, 7, 6, 16}, {15, 8, 6, 15, 8}, {7, 6, 14, 10, 5}};

// Calls f(b, g, n) for each country in table order. The bounds come from the catalogue itself, so
// a missing country is simply not visited; callers compare the number of visits or names with 188
// to notice that.
template <class F>
void forEachCountry(F f) {
    for (int b = 1; b <= C::kJumlahBenua; ++b)
        for (int g = 1; g <= C::jumlahBagian(b); ++g)
            for (int n = 1; n <= C::jumlahNegara(b, g); ++n) f(b, g, n);
}

}  // namespace

// The continent figures are the sums of the rows in kCounts, for example 7 + 11 + 7 + 6 + 16 = 47
// for continent 3, and together 14 + 33 + 47 + 52 + 42 = 188. A change to the table has to be
// carried into all of these.
TEST(Catalogue, CountsPerRegionContinentAndTotal) {
    const int perContinent[] = {14, 33, 47, 52, 42};
    for (int b = 1; b <= 5; ++b) {
        // Stops the test on a mismatch, because the next loop runs to the catalogue's region count
        // and uses it to index kCounts.
        ASSERT_EQ(C::jumlahBagian(b), static_cast<int>(kCounts[b - 1].size())) << "benua " << b;
        for (int g = 1; g <= C::jumlahBagian(b); ++g)
            EXPECT_EQ(C::jumlahNegara(b, g), kCounts[b - 1][g - 1]) << b << "," << g;
        EXPECT_EQ(C::jumlahNegaraBenua(b), perContinent[b - 1]) << "benua " << b;
    }
    // The total is reached three ways: by walking the table, from the function and from the
    // constant. They must agree.
    int visited = 0;
    forEachCountry([&](int, int, int) { ++visited; });
    EXPECT_EQ(visited, 188);
    EXPECT_EQ(C::totalNegara(), 188);
    EXPECT_EQ(C::kTotalNegara, 188);
}

TEST(Catalogue, NumbersOutsideTheTableGiveNothing) {
    struct Case {
        int b, g, n;
    };
    // Mostly the numbers just beyond an edge: continent 1 has 2 regions, so {1, 3, 1} is one too
    // far; region (1, 1) has one country, so {1, 1, 2} is too; region (2, 2) ends at 18 and (5, 5)
    // at 5. Zero is outside as well, since counting starts at 1.
    for (Case c : std::vector<Case>{{0, 1, 1},
                                    {6, 1, 1},
                                    {-1, 1, 1},
                                    {1, 0, 1},
                                    {1, 3, 1},
                                    {2, 4, 1},
                                    {3, 6, 1},
                                    {1, 1, 0},
                                    {1, 1, 2},
                                    {2, 2, 19},
                                    {5, 5, 6}}) {
        SCOPED_TRACE(testing::Message() << c.b << "," << c.g << "," << c.n);
        EXPECT_FALSE(C::isValid(c.b, c.g, c.n));
        // Names come back as null and paths as empty strings, so a caller has to test each in its
        // own way.
        EXPECT_EQ(C::namaNegara(c.b, c.g, c.n), nullptr);
        EXPECT_EQ(C::pathBendera(c.b, c.g, c.n), "");
        EXPECT_EQ(C::namaGambarBendera(c.b, c.g, c.n), "");
        EXPECT_EQ(C::suaraNegara(c.b, c.g, c.n), "");
    }
    EXPECT_EQ(C::jumlahBagian(0), 0);
    EXPECT_EQ(C::jumlahBagian(6), 0);
    EXPECT_EQ(C::jumlahNegara(1, 3), 0);
    EXPECT_EQ(C::jumlahNegaraBenua(7), 0);
    EXPECT_EQ(C::namaBagian(4, 6), nullptr);
    EXPECT_EQ(C::namaBenua(0), nullptr);
    EXPECT_EQ(C::suaraBagian(1, 3), "");
    EXPECT_EQ(C::suaraBenua(6), "");
    EXPECT_EQ(C::gambarTombolBagian(2, 4), "");
}

// First and last country of every region plus a few inside: a shifted or dropped entry in the
// table moves at least one of them.
TEST(Catalogue, LearningNamesAtKnownPlaces) {
    struct Case {
        int b, g, n;
        const char* nama;
    };
    const std::vector<Case> cases = {
        {1, 1, 1, "Australia"},
        {1, 2, 1, "Fiji"},
        {1, 2, 13, "Vanuatu"},
        {2, 1, 1, "Amerika Serikat"},
        {2, 1, 3, "Meksiko"},
        {2, 2, 1, "Belize"},
        {2, 2, 3, "El Salvador"},
        {2, 2, 15, "Republik Dominika"},
        {2, 2, 18, "Trinidad dan Tobago"},
        {2, 3, 1, "Argentina"},
        {2, 3, 12, "Venezuela"},
        {3, 1, 1, "Bangladesh"},
        {3, 1, 7, "Srilanka"},
        {3, 2, 3, "Indonesia"},
        {3, 2, 11, "Vietnam"},
        {3, 3, 7, "Uzbekistan"},
        {3, 4, 5, "Cina"},
        {3, 4, 6, "Taiwan"},
        {3, 5, 1, "Afghanistan"},
        {3, 5, 16, "Yordania"},
        {4, 1, 1, "Benin"},
        {4, 1, 10, "Nigeria"},
        {4, 1, 15, "Togo"},
        {4, 2, 1, "Afrika Tengah"},
        {4, 2, 8, "Zambia"},
        {4, 3, 1, "Afrika Selatan"},
        {4, 3, 6, "Zimbabwe"},
        {4, 4, 1, "Burundi"},
        {4, 4, 15, "Uganda"},
        {4, 5, 6, "Niger"},
        {4, 5, 8, "Tunisia"},
        {5, 1, 1, "Belanda"},
        {5, 1, 7, "Perancis"},
        {5, 2, 6, "Swiss"},
        {5, 3, 1, "Albania"},
        {5, 3, 14, "Yunani"},
        {5, 4, 7, "Moldova"},
        {5, 4, 10, "Ukraina"},
        {5, 5, 1, "Denmark"},
        {5, 5, 5, "Swedia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b << "," << c.g << "," << c.n);
        // A missing name ends the test here, so the cases after it are not checked in that run.
        ASSERT_NE(C::namaNegara(c.b, c.g, c.n), nullptr);
        EXPECT_STREQ(C::namaNegara(c.b, c.g, c.n), c.nama);
    }
}

TEST(Catalogue, RegionAndContinentNames) {
    // Indexed [b - 1][g - 1], while the loop below takes its bound from the catalogue. A region
    // added there needs its name added here too, or the lookup runs past the row.
    const std::vector<std::vector<const char*>> regions = {
        {"Australia", "Oseania"},
        {"Amerika Utara", "Amerika Tengah", "Amerika Selatan"},
        {"Asia Selatan", "Asia Tenggara", "Asia Tengah", "Asia Timur", "Asia Barat"},
        {"Afrika Barat", "Afrika Tengah", "Afrika Selatan", "Afrika Timur", "Afrika Utara"},
        {"Eropa Barat", "Eropa Tengah", "Eropa Selatan", "Eropa Timur", "Eropa Utara"}};
    const char* continents[] = {"Australia", "Amerika", "Asia", "Afrika", "Eropa"};
    for (int b = 1; b <= 5; ++b) {
        EXPECT_STREQ(C::namaBenua(b), continents[b - 1]);
        for (int g = 1; g <= C::jumlahBagian(b); ++g)
            EXPECT_STREQ(C::namaBagian(b, g), regions[b - 1][g - 1]);
    }
    // The two regions named like their first country read the same.
    EXPECT_STREQ(C::namaBagian(4, 2), C::namaNegara(4, 2, 1));
    EXPECT_STREQ(C::namaBagian(4, 3), C::namaNegara(4, 3, 1));
}

// The quiz shows a country by the same name as the learning scene, in every language: no copy
// of the names can drift into its own spellings ("PapuaNugini", "madagaskar").
TEST(Catalogue, QuizShowsTheLearningNamesInEveryLanguage) {
    // Language numbers run from 0 to jumlahBahasa() - 1.
    for (int language = 0; language < CountryNames::jumlahBahasa(); ++language) {
        for (int b = 1; b <= C::kJumlahBenua; ++b) {
            for (int g = 1; g <= C::jumlahBagian(b); ++g) {
                // The arrays start as null for each region, so a name left over from the region
                // before cannot stand in for one that a fill failed to write.
                const char* bagian[C::kMaxBagian] = {};
                const char* belajar[C::kMaxNegara] = {};
                const char* kuis[C::kMaxNegara] = {};
                const int n = C::isiNamaBelajar(b, g, bagian, belajar, language);
                ASSERT_EQ(C::isiNamaKuis(b, g, kuis, language), n);
                for (int i = 0; i < n; ++i) EXPECT_STREQ(kuis[i], belajar[i]) << language << ":" << b << g << i;
            }
        }
    }
    // Without a language argument the Indonesian names are expected. Entries count from 0 and
    // countries from 1, so kuis[7] is country (1, 2, 8).
    const char* kuis[C::kMaxNegara] = {};
    C::isiNamaKuis(1, 2, kuis);
    EXPECT_STREQ(kuis[7], "Papua Nugini");
    C::isiNamaKuis(4, 4, kuis);
    EXPECT_STREQ(kuis[6], "Madagaskar");
}

TEST(Catalogue, EveryCountryHasOneDistinctNonEmptyName) {
    std::set<std::string> seen;
    forEachCountry([&](int b, int g, int n) {
        const char* nama = C::namaNegara(b, g, n);
        // An ASSERT inside the lambda returns only from the lambda. The walk goes on to the next
        // country, and the size check at the end also catches the gap.
        ASSERT_NE(nama, nullptr) << b << "," << g << "," << n;
        EXPECT_GT(std::strlen(nama), 2u);
        // insert reports false in `second` when the name is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(seen.insert(nama).second) << "twice: " << nama;
    });
    EXPECT_EQ(seen.size(), 188u);
}

TEST(Catalogue, PathsAreDecimalWithoutLeadingZerosAndFitTheirLength) {
    // Each number must begin with 1 to 9, so "01" or "0" does not match, while 10 does.
    const std::regex flag(R"(gfx/Bendera/([1-9][0-9]*)/([1-9][0-9]*)/([1-9][0-9]*)\.png)");
    size_t longest = 0;
    forEachCountry([&](int b, int g, int n) {
        // The match results hold iterators into path, so the string must be a named variable that
        // lives as long as m is read.
        const std::string path = C::pathBendera(b, g, n);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(path, m, flag)) << path;
        EXPECT_EQ(std::stoi(m[1]), b);
        EXPECT_EQ(std::stoi(m[2]), g);
        EXPECT_EQ(std::stoi(m[3]), n);
        // The picture name is the path without its leading "gfx/"; the two forms must not be mixed
        // up when loading.
        EXPECT_EQ("gfx/" + C::namaGambarBendera(b, g, n), path);
        EXPECT_EQ(C::suaraNegara(b, g, n),
                  "sfx/bendera/" + std::to_string(b) + "/" + std::to_string(g) + "/" + std::to_string(n));
        longest = std::max(longest, path.size());
    });
    // The longest path has a two-digit country number: "gfx/Bendera/4/1/10.png" is 12 characters
    // of folders, 4 for "4/1/", 2 for "10" and 4 for ".png", 22 in all.
    EXPECT_LE(longest, 22u);
    EXPECT_EQ(C::pathBendera(4, 1, 10), "gfx/Bendera/4/1/10.png");
    EXPECT_EQ(C::namaGambarBendera(1, 1, 1), "Bendera/1/1/1.png");
    EXPECT_EQ(C::suaraNegara(4, 1, 10), "sfx/bendera/4/1/10");
    EXPECT_EQ(C::suaraNegara(1, 1, 1), "sfx/bendera/1/1/1");
    EXPECT_EQ(C::suaraBagian(3, 5), "sfx/bendera/3/5/nama-bagian");
}

// The number at the end differs in meaning. For continent buttons it is 1 for both continent 2 and
// continent 5, for region buttons it is the region (3, 5 gives ButtonAsia5.png), and for the title
// picture it is the continent.
TEST(Catalogue, ContinentPictureAndSoundNames) {
    EXPECT_EQ(C::suaraBenua(1), "sfx/benua_australia");
    EXPECT_EQ(C::suaraBenua(4), "sfx/benua_afrika");
    EXPECT_EQ(C::gambarTombolBenua(2), "ButtonBenuaAmerika1.png");
    EXPECT_EQ(C::gambarTombolBenua(5), "ButtonBenuaEropa1.png");
    EXPECT_EQ(C::gambarTombolBagian(3, 5), "ButtonAsia5.png");
    EXPECT_EQ(C::gambarTombolBagian(1, 2), "ButtonAustralia2.png");
    EXPECT_EQ(C::gambarJudulBenua(3), "gfx/TitleBenua3.png");
}

TEST(Catalogue, LearningFillCoversOnlyWhatTheNumbersReach) {
    const char* sentinel = "unchanged";
    const char* bagian[C::kMaxBagian];
    const char* negara[C::kMaxNegara];
    auto clear = [&] {
        for (auto& p : bagian) p = sentinel;
        for (auto& p : negara) p = sentinel;
    };
    // Compares pointers and not text, so any entry that was overwritten counts, even with null.
    auto count = [&](auto& arr) {
        int k = 0;
        for (auto p : arr) k += (p != sentinel);
        return k;
    };

    // The largest region fills every entry.
    clear();
    // The region names belong to the whole continent, so all 3 of America are filled whichever
    // region is asked for. The return value counts countries only.
    EXPECT_EQ(C::isiNamaBelajar(2, 2, bagian, negara), 18);
    EXPECT_EQ(count(negara), 18);
    EXPECT_EQ(count(bagian), 3);
    EXPECT_STREQ(bagian[1], "Amerika Tengah");
    EXPECT_STREQ(negara[16], "St. Vincent dan Grenadines");
    EXPECT_EQ(bagian[3], sentinel);

    // A small region leaves the entries past its count as they were.
    clear();
    EXPECT_EQ(C::isiNamaBelajar(1, 1, bagian, negara), 1);
    EXPECT_STREQ(negara[0], "Australia");
    EXPECT_EQ(count(negara), 1);
    EXPECT_EQ(count(bagian), 2);

    // A continent outside the table fills nothing at all.
    for (int b : {0, 6, -3}) {
        clear();
        EXPECT_EQ(C::isiNamaBelajar(b, 1, bagian, negara), 0);
        EXPECT_EQ(count(bagian), 0);
        EXPECT_EQ(count(negara), 0);
    }
    // A valid continent with a region outside it fills the region names and no country.
    for (int g : {0, 6}) {
        clear();
        // Zero here means no countries, not that nothing was written: the five region names of
        // continent 3 are in place all the same.
        EXPECT_EQ(C::isiNamaBelajar(3, g, bagian, negara), 0);
        EXPECT_EQ(count(bagian), 5);
        EXPECT_EQ(count(negara), 0);
    }
    clear();
    // Region 3 is the first one past the end of continent 1, so its two region names are still
    // filled.
    EXPECT_EQ(C::isiNamaBelajar(1, 3, bagian, negara), 0);
    EXPECT_EQ(count(bagian), 2);
    EXPECT_EQ(count(negara), 0);
}

// The quiz fill takes no array for region names, so numbers outside the table must leave
// everything untouched and return 0.
TEST(Catalogue, QuizFillCoversOnlyWhatTheNumbersReach) {
    const char* sentinel = "unchanged";
    const char* negara[C::kMaxNegara];
    for (auto& p : negara) p = sentinel;
    EXPECT_EQ(C::isiNamaKuis(2, 2, negara), 18);
    EXPECT_STREQ(negara[16], "St. Vincent dan Grenadines");
    EXPECT_STREQ(negara[17], "Trinidad dan Tobago");

    for (auto& p : negara) p = sentinel;
    EXPECT_EQ(C::isiNamaKuis(4, 4, negara), 15);
    EXPECT_STREQ(negara[6], "Madagaskar");
    // 15 countries fill entries 0 to 14, which makes 15 the first that must keep the sentinel.
    EXPECT_EQ(negara[15], sentinel);

    struct Pair {
        int b, g;
    };
    for (Pair p : std::vector<Pair>{{0, 1}, {6, 1}, {1, 0}, {1, 3}, {2, 4}, {5, 6}}) {
        for (auto& e : negara) e = sentinel;
        EXPECT_EQ(C::isiNamaKuis(p.b, p.g, negara), 0);
        for (auto e : negara) EXPECT_EQ(e, sentinel) << p.b << "," << p.g;
    }
}

TEST(CustomVar, StartsWithTheInitialValuesAndResetRestoresThem) {
    // The variables are static and keep what earlier code in the same process left in them, so the
    // test first brings them to a known state.
    CustomVar::reset();
    EXPECT_EQ(CustomVar::stateBenua, 1);
    EXPECT_EQ(CustomVar::stateBagian, 1);
    EXPECT_EQ(CustomVar::jumlahNegara, 1);
    EXPECT_EQ(CustomVar::jumlahBagian, 1);
    EXPECT_TRUE(CustomVar::bAni);
    // The sizes are checked while compiling: a change of type stops the build and not just this
    // test.
    static_assert(sizeof(CustomVar::bAni) == 1);
    static_assert(sizeof(CustomVar::stateBenua) == 4);

    // Every variable gets a value other than its initial one, so a reset that forgets one is
    // noticed.
    CustomVar::stateBenua = 4;
    CustomVar::stateBagian = 5;
    CustomVar::jumlahNegara = C::jumlahNegara(4, 5);
    CustomVar::jumlahBagian = 5;
    CustomVar::bAni = false;
    EXPECT_EQ(CustomVar::jumlahNegara, 8);
    CustomVar::reset();
    EXPECT_EQ(CustomVar::stateBenua, 1);
    EXPECT_EQ(CustomVar::stateBagian, 1);
    EXPECT_EQ(CustomVar::jumlahNegara, 1);
    EXPECT_EQ(CustomVar::jumlahBagian, 1);
    EXPECT_TRUE(CustomVar::bAni);
}

namespace {

// kind 0: a region (b, g); kind 1: a country (b, g, n). English is language 1.
const char* nameEn(int kind, int b, int g, int n = 0) {
    // For a region n is ignored. For a country the default n of 0 lies outside the table and gives
    // null, so n has to be passed.
    return kind == 0 ? C::namaBagian(b, g, 1) : C::namaNegara(b, g, n, 1);
}

TEST(CatalogueEnglish, EveryCountryAndRegionHasItsEnglishNameAndNothingOutside) {
    int countries = 0;
    for (int b = 1; b <= 5; ++b) {
        // The bounds come from kCounts and not from the catalogue, so an English name missing at
        // the end of a region is met as null inside the loop.
        for (int g = 1; g <= static_cast<int>(kCounts[b - 1].size()); ++g) {
            const char* region = nameEn(0, b, g);
            ASSERT_NE(region, nullptr) << b << "/" << g;
            EXPECT_GT(std::strlen(region), 3u);
            for (int n = 1; n <= kCounts[b - 1][g - 1]; ++n) {
                const char* name = nameEn(1, b, g, n);
                ASSERT_NE(name, nullptr) << b << "/" << g << "/" << n;
                // The pattern takes plain ASCII letters, spaces, dots, apostrophes and hyphens.
                // The three names with accented letters or a curved apostrophe fall outside it and
                // are listed in full; another such name must be added here.
                EXPECT_TRUE(std::regex_match(name, std::regex("[A-Z][A-Za-z .'-]+")) ||
                            std::string(name) == "São Tomé and Príncipe" ||
                            std::string(name) == "Côte d’Ivoire" || std::string(name) == "Curaçao")
                    << name;
                ++countries;
            }
            // One past the last country, and 0 on the next line, must give null in English too, so
            // no name of a neighbouring region shows through.
            EXPECT_EQ(nameEn(1, b, g, kCounts[b - 1][g - 1] + 1), nullptr) << b << "/" << g;
            EXPECT_EQ(nameEn(1, b, g, 0), nullptr);
        }
        EXPECT_EQ(nameEn(0, b, static_cast<int>(kCounts[b - 1].size()) + 1), nullptr);
    }
    EXPECT_EQ(countries, 188);
    EXPECT_EQ(nameEn(0, 0, 1), nullptr);
    EXPECT_EQ(nameEn(1, 6, 1, 1), nullptr);
}

TEST(CatalogueEnglish, NamesAreSpeltAsShownNotAsSpoken) {
    // The voices are given some names respelt for the speech engine ("Kiribass", "Say shells");
    // the screen shows them properly. Ends of regions and names easy to get wrong.
    struct Case {
        int b, g, n;
        const char* name;
    };
    const Case cases[] = {
        {1, 1, 1, "Australia"},
        {1, 2, 2, "Kiribati"},
        {1, 2, 12, "Tuvalu"},
        {2, 1, 1, "United States"},
        {2, 2, 17, "Saint Vincent and the Grenadines"},
        {3, 2, 3, "Indonesia"},
        {3, 4, 1, "Japan"},
        {4, 1, 4, "Ghana"},
        {4, 2, 6, "Democratic Republic of the Congo"},
        {4, 2, 7, "São Tomé and Príncipe"},
        {4, 3, 3, "Lesotho"},
        {4, 4, 12, "Seychelles"},
        {4, 5, 6, "Niger"},
        {5, 4, 1, "Belarus"},
        {5, 5, 5, "Sweden"},
    };
    for (const Case& c : cases) EXPECT_STREQ(nameEn(1, c.b, c.g, c.n), c.name);
    EXPECT_STREQ(nameEn(0, 1, 2), "Oceania");
    EXPECT_STREQ(nameEn(0, 3, 2), "Southeast Asia");
    EXPECT_STREQ(nameEn(0, 4, 3), "Southern Africa");
    EXPECT_STREQ(nameEn(0, 5, 5), "Northern Europe");
}

TEST(CatalogueEnglish, FillsFollowTheLanguage) {
    // These are not cleared between the cases. The unknown language jumlahBahasa() follows
    // English, so its fill must really write the Indonesian names over the English ones to pass.
    const char* bagian[C::kMaxBagian] = {};
    const char* negara[C::kMaxNegara] = {};
    struct Case {
        int language;
        const char* region;   // bagian[1] of America
        const char* country;  // negara[16] of Central America
        const char* quiz;     // quiz name of (4, 4, 7)
    };
    const Case cases[] = {
        {0, "Amerika Tengah", "St. Vincent dan Grenadines", "Madagaskar"},
        {1, "Central America", "Saint Vincent and the Grenadines", "Madagascar"},
        {CountryNames::jumlahBahasa(), "Amerika Tengah", "St. Vincent dan Grenadines", "Madagaskar"},  // none such
        {-1, "Amerika Tengah", "St. Vincent dan Grenadines", "Madagaskar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::isiNamaBelajar(2, 2, bagian, negara, c.language), 18);
        EXPECT_STREQ(bagian[1], c.region) << c.language;
        EXPECT_STREQ(negara[16], c.country) << c.language;
        // This writes over entries 0 to 14 of the same array, so negara[6] now holds country (4,
        // 4, 7) and no longer one of Central America.
        EXPECT_EQ(C::isiNamaKuis(4, 4, negara, c.language), 15);
        EXPECT_STREQ(negara[6], c.quiz) << c.language;
    }
    // In English every filled entry is the English name, and nothing past the counts is touched.
    const char* sentinel = "unchanged";
    for (auto& p : negara) p = sentinel;
    EXPECT_EQ(C::isiNamaKuis(1, 1, negara, 1), 1);
    EXPECT_STREQ(negara[0], "Australia");
    EXPECT_EQ(negara[1], sentinel);
    for (auto& p : negara) p = sentinel;
    // Continent 1 has no region 3, so a valid language does not change the result: 0 and an
    // untouched array.
    EXPECT_EQ(C::isiNamaKuis(1, 3, negara, 1), 0);
    EXPECT_EQ(negara[0], sentinel);
}

}  // namespace

/*
 * Answers questions about continents, regions and countries from one constant table, and builds
 * the picture and sound names that belong to them. Lookups go through benuaAt and bagianAt, which
 * turn numbers counted from 1 into table entries and give nullptr outside the table; the public
 * methods turn that into 0, nullptr or an empty text. The two fill methods copy name pointers into
 * arrays owned by the caller, taking them from this table or from CountryNamesEn according to the
 * language. There is no mutable state, so calls can come in any order.
 */
#include "learning/CountryCatalogue.h"

#include <cstdio>

#include "learning/CountryNamesEn.h"

namespace {

// jumlah has to equal the number of names listed in negara. The slots behind them are nullptr, and
// the lookups stop at jumlah without looking at the slots themselves.
struct Bagian {
    const char* nama;
    int jumlah;
    const char* negara[CountryCatalogue::kMaxNegara];
};

// nama is more than a display text: the button picture names are built from it, so changing its
// spelling also changes which files are asked for.
struct Benua {
    const char* nama;
    const char* kata;  // lower-case word of the continent's sound
    int jumlahBagian;
    Bagian bagian[CountryCatalogue::kMaxBagian];
};

// The region names "Afrika Tengah" and "Afrika Selatan" are also the first country of their
// region; both uses point at one text so they cannot disagree.
constexpr const char* kAfrikaTengah = "Afrika Tengah";
constexpr const char* kAfrikaSelatan = "Afrika Selatan";

// The position in each list is the number used everywhere else: Jepang is entry 1 of region 4 of
// continent 3, hence (3, 4, 1). Moving or inserting an entry would pair names with the wrong flags
// and voices.
constexpr Benua kBenua[CountryCatalogue::kJumlahBenua] = {
    {"Australia",
     "australia",
     2,
     {{"Australia", 1, {"Australia"}},
      {"Oceania",
       13,
       {"Fiji", "Kiribati", "Solomon", "Marshal Island", "Micronesia", "Nauru", "Palau", "Papua Nugini",
        "Independen Samoa", "Selandia Baru", "Tonga", "Tuvalu", "Vanuatu"}}}},
    {"Amerika",
     "amerika",
     3,
     {{"Amerika Utara", 3, {"Amerika Serikat", "Kanada", "Meksiko"}},
      {"Amerika Tengah",
       18,
       {"Belize", "Dominika", "el Savador", "Grenada", "Guetemala", "Haiti", "Honduras", "Jamaika",
        "Kepulauan Bahama", "Kosta Rika", "Kuba", "Nikaragua", "Panama", "Puarto Riko", "Republik Donimika",
        "Saint Lucia", "St. Vincent dan Grenadines", "Trinidad dan Tobago"}},
      {"Amerika Selatan",
       12,
       {"Argentina", "Bolivia", "Brazil", "Chili", "Ekuador", "Guyana", "Kolombia", "Paraguay", "Peru",
        "Suriname", "Uruguay", "Venezuela"}}}},
    {"Asia",
     "asia",
     5,
     {{"Asia Selatan", 7, {"Bangladesh", "Bhutan", "India", "Maladewa", "Nepal", "Pakistan", "Srilanka"}},
      {"Asia Tenggara",
       11,
       {"Brunai Darusalam", "Filipina", "Indonesia", "Kamboja", "Laos", "Malaysia", "Myanmar", "Singapura",
        "Thailand", "Timor Leste", "Vietnam"}},
      {"Asia Tengah",
       7,
       {"Armenia", "Azerbaijan", "Kazakhstan", "Kirgizstan", "Tajikistan", "Turkmenistan", "Uzbekistan"}},
      {"Asia Timur", 6, {"Jepang", "Korea Selatan", "Korea Utara", "Mongolia", "Cina", "Taiwan"}},
      {"Asia Barat",
       16,
       {"Afghanistan", "Arab Saudi", "Bahrain", "Irak", "Iran", "Israel", "Kuwait", "Lebanon", "Oman",
        "Palestina", "Qatar", "Siprus", "Syria", "Uni Emirat Arab", "Yaman", "Yordania"}}}},
    {"Afrika",
     "afrika",
     5,
     {{"Afrika Barat",
       15,
       {"Banin", "Faso", "Gambia", "Ghana", "Guinea", "Guinea Bissau", "Liberia", "Mali", "Mauritania",
        "Nigeria", "Pantai Gading", "Senegal", "Sierra Leone", "Tanjung Verde", "Togo"}},
      {kAfrikaTengah,
       8,
       {kAfrikaTengah, "Angola", "Gabon", "Kamerun", "Kongo", "Republik Demokratik Kongo",
        "Sao Tome dan Principe", "Zambia"}},
      {kAfrikaSelatan, 6, {kAfrikaSelatan, "Botswana", "Lesotho", "Namibia", "Swaziland", "Zimbabwe"}},
      {"Afrika Timur",
       15,
       {"Burundi", "Djibouti", "Eritrea", "Ethiopia", "Kenya", "Komoro", "Madagaskar", "Malawi", "Mauritius",
        "Mozambik", "Rwanda", "Seychelles", "Somalia", "Tanzania", "Uganda"}},
      {"Afrika Utara",
       8,
       {"Aljazair", "Chad", "Libya", "Maroko", "Mesir", "Niger", "Sahrawi Arab", "Tunisia"}}}},
    {"Eropa",
     "eropa",
     5,
     {{"Eropa Barat", 7, {"Belanda", "Belgia", "Inggris", "Irlandia", "Jerman", "Luksemburg", "Perancis"}},
      {"Eropa Tengah", 6, {"Austria", "Ceko", "Hungaria", "Polandia", "Slovakia", "Swiss"}},
      {"Eropa Selatan",
       14,
       {"Albania", "Andora", "Bosnia", "Italia", "Kroasia", "Macedonia", "Monaco", "Portugal", "San Marino",
        "Slovenia", "Spanyol", "Turki", "Vatikan", "Yunani"}},
      {"Eropa Timur",
       10,
       {"Belarusia", "Bulgaria", "Estonia", "Georgia", "Latvia", "Lithuania", "Maldova", "Rumania", "Rusia",
        "Ukrania"}},
      {"Eropa Utara", 5, {"Denmark", "Finlandia", "Islandia", "Norwegia", "Swedia"}}}},
};

// The quiz table's only differences from the learning table.
struct NamaKuis {
    int benua, bagian, n;
    const char* nama;
};
// These entries are matched before the main table is consulted and without a validity check, so
// each triple must exist there. The second one differs just by its double space and the third by
// its small first letter.
constexpr NamaKuis kNamaKuisBeda[] = {
    {1, 2, 8, "PapuaNugini"},
    {2, 2, 17, "St. Vincent  dan Grenadines"},
    {4, 4, 7, "madagaskar"},
};

const Benua* benuaAt(int benua) {
    if (benua < 1 || benua > CountryCatalogue::kJumlahBenua) return nullptr;
    return &kBenua[benua - 1];
}

// The limit is the continent's own region count and not kMaxBagian: (1, 3) has a slot in the
// array, but it is empty and must come back as nullptr.
const Bagian* bagianAt(int benua, int bagian) {
    const Benua* b = benuaAt(benua);
    if (!b || bagian < 1 || bagian > b->jumlahBagian) return nullptr;
    return &b->bagian[bagian - 1];
}

// fmt must take exactly three ints. The longest path of the catalogue, such as
// gfx/Bendera/5/3/14.png, has 22 characters and fits the buffer easily.
std::string format3(const char* fmt, int a, int b, int c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

}  // namespace

int CountryCatalogue::jumlahBagian(int benua) {
    const Benua* b = benuaAt(benua);
    return b ? b->jumlahBagian : 0;
}

int CountryCatalogue::jumlahNegara(int benua, int bagian) {
    const Bagian* g = bagianAt(benua, bagian);
    return g ? g->jumlah : 0;
}

// A continent outside the table has 0 regions, so the loop does not run. Amerika gives 3 + 18 + 12
// = 33.
int CountryCatalogue::jumlahNegaraBenua(int benua) {
    int total = 0;
    for (int g = 1; g <= jumlahBagian(benua); ++g) total += jumlahNegara(benua, g);
    return total;
}

// The five continents add up as 14 + 33 + 47 + 52 + 42 = 188.
int CountryCatalogue::totalNegara() {
    int total = 0;
    for (int b = 1; b <= kJumlahBenua; ++b) total += jumlahNegaraBenua(b);
    return total;
}

// One comparison checks the whole triple, because jumlahNegara gives 0 for an unknown pair and
// then no n can pass.
bool CountryCatalogue::isValid(int benua, int bagian, int n) {
    return n >= 1 && n <= jumlahNegara(benua, bagian);
}

const char* CountryCatalogue::namaBenua(int benua) {
    const Benua* b = benuaAt(benua);
    return b ? b->nama : nullptr;
}

const char* CountryCatalogue::namaBagian(int benua, int bagian) {
    const Bagian* g = bagianAt(benua, bagian);
    return g ? g->nama : nullptr;
}

const char* CountryCatalogue::namaNegara(int benua, int bagian, int n) {
    if (!isValid(benua, bagian, n)) return nullptr;
    // isValid has already proved that the region exists, so the pointer needs no check of its own.
    return bagianAt(benua, bagian)->negara[n - 1];
}

const char* CountryCatalogue::namaNegaraKuis(int benua, int bagian, int n) {
    for (const NamaKuis& k : kNamaKuisBeda) {
        if (k.benua == benua && k.bagian == bagian && k.n == n) return k.nama;
    }
    return namaNegara(benua, bagian, n);
}

int CountryCatalogue::isiNamaBelajar(int benua, int bagian, const char* (&namaBagianOut)[kMaxBagian],
                                     const char* (&namaNegaraOut)[kMaxNegara], int language) {
    const bool english = language == 1;
    const Benua* b = benuaAt(benua);
    if (!b) return 0;
    // The region names are filled before bagian is checked, so a wrong region still leaves the
    // caller with the names of the continent.
    for (int g = 0; g < b->jumlahBagian; ++g)
        namaBagianOut[g] = english ? CountryNamesEn::namaBagian(benua, g + 1) : b->bagian[g].nama;
    const Bagian* g = bagianAt(benua, bagian);
    if (!g) return 0;
    for (int n = 0; n < g->jumlah; ++n)
        namaNegaraOut[n] = english ? CountryNamesEn::namaNegara(benua, bagian, n + 1) : g->negara[n];
    return g->jumlah;
}

int CountryCatalogue::isiNamaKuis(int benua, int bagian, const char* (&namaNegaraOut)[kMaxNegara],
                                  int language) {
    // A pair outside the table counts 0 countries, so the array keeps its old entries and the
    // result is 0.
    const int jumlah = jumlahNegara(benua, bagian);
    for (int n = 1; n <= jumlah; ++n)
        namaNegaraOut[n - 1] =
            language == 1 ? CountryNamesEn::namaNegara(benua, bagian, n) : namaNegaraKuis(benua, bagian, n);
    return jumlah;
}

std::string CountryCatalogue::pathBendera(int benua, int bagian, int n) {
    if (!isValid(benua, bagian, n)) return {};
    return format3("gfx/Bendera/%d/%d/%d.png", benua, bagian, n);
}

std::string CountryCatalogue::namaGambarBendera(int benua, int bagian, int n) {
    if (!isValid(benua, bagian, n)) return {};
    return format3("Bendera/%d/%d/%d.png", benua, bagian, n);
}

std::string CountryCatalogue::suaraNegara(int benua, int bagian, int n) {
    if (!isValid(benua, bagian, n)) return {};
    return format3("sfx/bendera/%d/%d/%d", benua, bagian, n);
}

std::string CountryCatalogue::suaraBagian(int benua, int bagian) {
    if (!bagianAt(benua, bagian)) return {};
    return "sfx/bendera/" + std::to_string(benua) + "/" + std::to_string(bagian) + "/nama-bagian";
}

std::string CountryCatalogue::suaraBenua(int benua) {
    const Benua* b = benuaAt(benua);
    return b ? std::string("sfx/benua_") + b->kata : std::string();
}

std::string CountryCatalogue::gambarTombolBenua(int benua) {
    const Benua* b = benuaAt(benua);
    // The 1 is a fixed part of the file name and not a region number; gambarTombolBagian leaves
    // out "Benua" and puts the region there.
    return b ? std::string("ButtonBenua") + b->nama + "1.png" : std::string();
}

std::string CountryCatalogue::gambarTombolBagian(int benua, int bagian) {
    const Benua* b = benuaAt(benua);
    if (!bagianAt(benua, bagian)) return {};
    // b cannot be nullptr here, since bagianAt finds a region only inside an existing continent.
    return std::string("Button") + b->nama + std::to_string(bagian) + ".png";
}

std::string CountryCatalogue::gambarJudulBenua(int benua) {
    if (!benuaAt(benua)) return {};
    return "gfx/TitleBenua" + std::to_string(benua) + ".png";
}

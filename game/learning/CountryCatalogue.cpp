/*
 * Turns the numbers (benua, bagian, n) into counts, names, picture paths and sound names, all
 * checked against one constant table. The checks build on each other: benuaAt tests the continent,
 * bagianValid adds the region, jumlahNegara gives 0 for a bad pair, and isValid rests on that
 * count. Names are fetched from CountryNames with the same numbers. Nothing is kept between calls,
 * so they may come in any order.
 */
#include "learning/CountryCatalogue.h"

#include <cstdio>

#include "learning/CountryNames.h"

namespace {

// A continent with fewer than kMaxBagian regions leaves the rest of its counts zero; jumlahBagian
// marks where its regions end.
struct Benua {
    const char* gambar;  // the word in the continent's picture names ("ButtonBenuaAsia1.png")
    const char* kata;    // lower-case word of the continent's sound
    int jumlahBagian;
    // No count may exceed kMaxNegara: the isiNama calls fill arrays of that size and check only
    // against this count.
    int jumlahNegara[CountryCatalogue::kMaxBagian];  // countries per region, region order
};

// The numbering only: what every number is called comes from CountryNames, by language.
constexpr Benua kBenua[CountryCatalogue::kJumlahBenua] = {
    {"Australia", "australia", 2, {1, 13}},
    {"Amerika", "amerika", 3, {3, 18, 12}},
    {"Asia", "asia", 5, {7, 11, 7, 6, 16}},
    {"Afrika", "afrika", 5, {15, 8, 6, 15, 8}},
    {"Eropa", "eropa", 5, {7, 6, 14, 10, 5}},
};

// Continents count from 1 and rows from 0, so 3 gives row 2, Asia; 0 and 6 give nullptr.
const Benua* benuaAt(int benua) {
    if (benua < 1 || benua > CountryCatalogue::kJumlahBenua) return nullptr;
    return &kBenua[benua - 1];
}

bool bagianValid(int benua, int bagian) {
    const Benua* b = benuaAt(benua);
    // The null test must come first, as b is read for the region limit. Region 3 of continent 1
    // fails, since that continent has two.
    return b && bagian >= 1 && bagian <= b->jumlahBagian;
}

// The format must take exactly three ints; text beyond 63 characters would be cut off.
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
    return bagianValid(benua, bagian) ? kBenua[benua - 1].jumlahNegara[bagian - 1] : 0;
}

int CountryCatalogue::jumlahNegaraBenua(int benua) {
    int total = 0;
    // A bad continent has 0 regions, so the loop never runs. Asia gives 7 + 11 + 7 + 6 + 16 = 47.
    for (int g = 1; g <= jumlahBagian(benua); ++g) total += jumlahNegara(benua, g);
    return total;
}

int CountryCatalogue::totalNegara() {
    int total = 0;
    // 14 + 33 + 47 + 52 + 42 = 188; kTotalNegara states this sum separately, so a changed count
    // must be carried there too.
    for (int b = 1; b <= kJumlahBenua; ++b) total += jumlahNegaraBenua(b);
    return total;
}

bool CountryCatalogue::isValid(int benua, int bagian, int n) {
    // A bad pair has count 0, which no n from 1 up can meet.
    return n >= 1 && n <= jumlahNegara(benua, bagian);
}

const char* CountryCatalogue::namaBenua(int benua, int language) {
    return benuaAt(benua) ? CountryNames::nama(language, benua, 0, 0) : nullptr;
}

const char* CountryCatalogue::namaBagian(int benua, int bagian, int language) {
    return bagianValid(benua, bagian) ? CountryNames::nama(language, benua, bagian, 0) : nullptr;
}

const char* CountryCatalogue::namaNegara(int benua, int bagian, int n, int language) {
    return isValid(benua, bagian, n) ? CountryNames::nama(language, benua, bagian, n) : nullptr;
}

int CountryCatalogue::isiNamaBelajar(int benua, int bagian, const char* (&namaBagianOut)[kMaxBagian],
                                     const char* (&namaNegaraOut)[kMaxNegara], int language) {
    const int regions = jumlahBagian(benua);
    // Bounded by the continent alone, so a bad region still gets the names of its neighbours.
    for (int g = 1; g <= regions; ++g) namaBagianOut[g - 1] = namaBagian(benua, g, language);
    const int jumlah = jumlahNegara(benua, bagian);
    for (int n = 1; n <= jumlah; ++n) namaNegaraOut[n - 1] = namaNegara(benua, bagian, n, language);
    return jumlah;
}

int CountryCatalogue::isiNamaKuis(int benua, int bagian, const char* (&namaNegaraOut)[kMaxNegara],
                                  int language) {
    const int jumlah = jumlahNegara(benua, bagian);
    // After a region of 18, one of 3 overwrites only entries 0 to 2, so the returned count tells
    // which names are current.
    for (int n = 1; n <= jumlah; ++n) namaNegaraOut[n - 1] = namaNegara(benua, bagian, n, language);
    return jumlah;
}

std::string CountryCatalogue::pathBendera(int benua, int bagian, int n) {
    if (!isValid(benua, bagian, n)) return {};
    // SceneTebakCepat::resetSoal writes this same pattern itself; a new folder layout must change
    // both.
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
    if (!bagianValid(benua, bagian)) return {};
    return "sfx/bendera/" + std::to_string(benua) + "/" + std::to_string(bagian) + "/nama-bagian";
}

std::string CountryCatalogue::suaraBenua(int benua) {
    const Benua* b = benuaAt(benua);
    return b ? std::string("sfx/benua_") + b->kata : std::string();
}

std::string CountryCatalogue::gambarTombolBenua(int benua) {
    const Benua* b = benuaAt(benua);
    return b ? std::string("ButtonBenua") + b->gambar + "1.png" : std::string();
}

std::string CountryCatalogue::gambarTombolBagian(int benua, int bagian) {
    const Benua* b = benuaAt(benua);
    if (!bagianValid(benua, bagian)) return {};
    // Reading b here relies on bagianValid having failed for a null one.
    return std::string("Button") + b->gambar + std::to_string(bagian) + ".png";
}

std::string CountryCatalogue::gambarJudulBenua(int benua) {
    if (!benuaAt(benua)) return {};
    return "gfx/TitleBenua" + std::to_string(benua) + ".png";
}

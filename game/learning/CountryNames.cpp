/*
 * Finds a name by binary search in a generated table, keyed by language and the three catalogue
 * numbers.
 */
#include "learning/CountryNames.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

struct Nama {
    int language, benua, bagian, n;
    const char* nama;
};

// kNama (sorted by language, benua, bagian, n) and kJumlahBahasa.
#include "CountryNames.inc"

// Must match the order kNama is sorted in, or the search misses rows.
bool before(const Nama& a, const Nama& b) {
    return std::tie(a.language, a.benua, a.bagian, a.n) < std::tie(b.language, b.benua, b.bagian, b.n);
}

}  // namespace

int CountryNames::jumlahBahasa() {
    return kJumlahBahasa;
}

const char* CountryNames::nama(int language, int benua, int bagian, int n) {
    if (language < 0 || language >= kJumlahBahasa) language = 0;
    const Nama key{language, benua, bagian, n, nullptr};
    const Nama* it = std::lower_bound(std::begin(kNama), std::end(kNama), key, before);
    // lower_bound stops at the first row not before the key, which may be a later one; only an
    // equal row counts.
    if (it == std::end(kNama) || before(key, *it)) return nullptr;
    return it->nama;
}

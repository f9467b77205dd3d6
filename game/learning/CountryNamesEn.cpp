/*
 * Finds English names by scanning the included tables for an exact (benua, bagian, n) match.
 */
#include "learning/CountryNamesEn.h"

#include <cstddef>

namespace {

struct NamaEn {
    int benua, bagian, n;
    const char* nama;
};

#include "CountryNamesEn.inc"

template <std::size_t N>
const char* find(const NamaEn (&table)[N], int benua, int bagian, int n) {
    for (const NamaEn& e : table)
        if (e.benua == benua && e.bagian == bagian && e.n == n) return e.nama;
    return nullptr;
}

}  // namespace

const char* CountryNamesEn::namaBagian(int benua, int bagian) {
    // Region entries carry 0 as their n, so regions and countries share one struct and one search.
    return find(kBagianEn, benua, bagian, 0);
}

const char* CountryNamesEn::namaNegara(int benua, int bagian, int n) {
    return n >= 1 ? find(kNegaraEn, benua, bagian, n) : nullptr;
}

const char* CountryNamesEn::formatPertanyaan() {
    return kPertanyaanEn;
}

#pragma once
// The names the English game shows: countries, regions and the quiz question. They are generated
// at build time from the asset catalogue that the English voices are made from, so what a label
// says is what the voice says. Lookups outside the catalogue return nullptr.
class CountryNamesEn {
  public:
    static const char* namaBagian(int benua, int bagian);
    static const char* namaNegara(int benua, int bagian, int n);
    // "Which is the flag of %s?": the English spoken prompt followed by the country's name.
    static const char* formatPertanyaan();
};

#pragma once
// What every continent, region and country is called in each of the game's languages: CLDR's
// territory names by the country's ISO code or the region's number, except where
// assets/catalogue/name_exceptions.tsv gives a form better for a child. The table is generated
// at build time (assets/tools/names.py) from the CLDR files and the catalogue, so the names
// shown and the names the voices speak are the same text.
class CountryNames {
  public:
    // How many languages the table holds (GlobalVar::language runs 0 to this - 1).
    static int jumlahBahasa();
    // A name: bagian 0 a continent, n 0 a region, else a country. A language the table does not
    // hold reads as language 0; a triple outside the catalogue gives nullptr.
    static const char* nama(int language, int benua, int bagian, int n);
};

// Every name the game shows, in every language, is CLDR's name of its code or the one the
// exceptions table gives with a reason. The CLDR files and the catalogue's tables are read here
// on their own, not through the build's generator, so a generator that drops an exception, picks
// the wrong CLDR form or shifts a row fails this test.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "learning/CountryCatalogue.h"
#include "learning/CountryNames.h"

using C = CountryCatalogue;

namespace {

std::vector<std::vector<std::string>> table(const std::string& name) {
    std::ifstream in(std::string(buildpaths::catalogueDir) + "/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
        rows.push_back(cols);
    }
    return rows;
}

std::string unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}};
    for (auto [from, to] : entities)
        for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::string(from).size(), to);
    return s;
}

// code -> name, and "code=short" / "code=variant" -> CLDR's alternative forms.
std::map<std::string, std::string> cldr(const std::string& locale) {
    std::ifstream in(std::string(KB_CLDR_DIR) + "/" + locale + ".xml");
    EXPECT_TRUE(in) << locale;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    static const std::regex territory(R"re(<territory type="([0-9A-Z]{2,3})"(?: alt="([a-z-]+)")?[^>]*>([^<]*)</territory>)re");
    std::map<std::string, std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), territory), end; it != end; ++it) {
        std::string key = (*it)[1].str();
        if ((*it)[2].matched) key.append(1, '=').append((*it)[2].str());
        out.emplace(key, unescape((*it)[3].str()));
    }
    return out;
}

struct Key {
    int b, g, n;
    std::string code;
};

// Every named thing: the five continents (their codes written out here), the regions and the
// countries of the catalogue's tables.
std::vector<Key> keys() {
    std::vector<Key> out = {{1, 0, 0, "AU"}, {2, 0, 0, "019"}, {3, 0, 0, "142"}, {4, 0, 0, "002"}, {5, 0, 0, "150"}};
    for (const auto& r : table("regions.tsv")) out.push_back({std::stoi(r[0]), std::stoi(r[1]), 0, r[2]});
    for (const auto& c : table("countries.tsv")) {
        std::string iso = c[3];
        for (char& ch : iso) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out.push_back({std::stoi(c[0]), std::stoi(c[1]), std::stoi(c[2]), iso});
    }
    return out;
}

const char* shown(int language, const Key& k) {
    if (k.g == 0) return C::namaBenua(k.b, language);
    if (k.n == 0) return C::namaBagian(k.b, k.g, language);
    return C::namaNegara(k.b, k.g, k.n, language);
}

}  // namespace

TEST(Names, EveryShownNameIsCldrsOrItsException) {
    const auto languages = table("languages.tsv");
    ASSERT_EQ(static_cast<int>(languages.size()), CountryNames::jumlahBahasa());
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> exceptions;
    for (const auto& e : table("name_exceptions.tsv")) {
        ASSERT_EQ(e.size(), 4u) << e[0];
        EXPECT_GT(e[3].size(), 10u) << "an exception says why: " << e[0] << " " << e[1];
        EXPECT_TRUE(exceptions.emplace(std::make_pair(e[0], e[1]), e).second) << e[0] << " " << e[1] << " twice";
    }
    const std::vector<Key> all = keys();
    ASSERT_EQ(all.size(), 5u + 20u + 188u);
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& lang : languages) {
        const int language = std::stoi(lang[0]);
        const std::string code = lang[1];
        const auto names = cldr(lang[2]);
        for (const Key& k : all) {
            SCOPED_TRACE(code + " " + k.code);
            const char* got = shown(language, k);
            ASSERT_NE(got, nullptr);
            auto e = exceptions.find({code, k.code});
            std::string want;
            if (e != exceptions.end()) {
                used.insert(e->first);
                const std::string& name = e->second[2];
                want = name[0] == '=' ? names.at(k.code + name) : name;
            } else {
                ASSERT_TRUE(names.count(k.code)) << "CLDR " << lang[2] << " has no " << k.code;
                want = names.at(k.code);
            }
            EXPECT_EQ(got, want);
        }
    }
    for (const auto& e : exceptions) EXPECT_TRUE(used.count(e.first)) << "unused: " << e.first.first << " " << e.first.second;
}

// The misspellings a child was taught before: none of them is shown in any language, and the
// names they stood for are spelt right.
TEST(Names, NoMisspeltNameIsShown) {
    const std::set<std::string> wrong = {
        "el Savador", "Guetemala", "Puarto Riko", "Republik Donimika", "madagaskar", "PapuaNugini",
        "St. Vincent  dan Grenadines", "Independen Samoa", "Marshal Island", "Faso", "Maldova", "Ukrania",
        "Brunai Darusalam", "Oceania", "Banin"};
    for (int language = 0; language < CountryNames::jumlahBahasa(); ++language) {
        for (const Key& k : keys()) {
            const char* got = shown(language, k);
            ASSERT_NE(got, nullptr);
            // English, Malay and Portuguese spell Oceania so; in Indonesian it is Oseania
            if (language != 0 && std::string(got) == "Oceania") continue;
            EXPECT_FALSE(wrong.count(got)) << language << ": " << got;
        }
    }
    struct Case {
        int b, g, n;
        const char* id;
    };
    const Case right[] = {{2, 2, 3, "El Salvador"},  {2, 2, 5, "Guatemala"},          {2, 2, 14, "Puerto Riko"},
                          {2, 2, 15, "Republik Dominika"}, {4, 4, 7, "Madagaskar"},   {1, 2, 8, "Papua Nugini"},
                          {1, 2, 9, "Samoa"},         {1, 2, 4, "Kepulauan Marshall"}, {4, 1, 2, "Burkina Faso"},
                          {5, 4, 7, "Moldova"},       {5, 4, 10, "Ukraina"},          {3, 2, 1, "Brunei"},
                          {1, 2, 0, "Oseania"},       {4, 1, 1, "Benin"}};
    for (const Case& c : right) EXPECT_STREQ(shown(0, {c.b, c.g, c.n, ""}), c.id);
    const char* quiz[C::kMaxNegara] = {};
    C::isiNamaKuis(2, 2, quiz);
    EXPECT_STREQ(quiz[16], "St. Vincent dan Grenadines");
}

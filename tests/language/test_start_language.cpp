// The language of a run given no --lang: the user's languages as the system states them
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in gettext's order), the first the game has wins, C or
// POSIX or nothing gives language 0, and languages the game does not have give English.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/Languages.h"
#include "engine/platform/UserLanguages.h"

namespace {

std::vector<std::string> fromEnv(const std::map<std::string, std::string>& env) {
    return eng::UserLanguages::fromEnvironment([&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

}  // namespace

TEST(StartLanguage, TheUsersEnvironmentInGettextsOrder) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> wanted;
    };
    const Case cases[] = {
        {{}, {}},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
        {{{"LANG", "C"}}, {"C"}},
        {{{"LANGUAGE", "xx:fr"}}, {"xx", "fr"}},
        {{{"LANGUAGE", "xx:fr"}, {"LANG", "id_ID.UTF-8"}}, {"xx", "fr", "id_ID.UTF-8"}},
        // LC_ALL before LC_MESSAGES before LANG; only the first that is set counts
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "id_ID"}, {"LANG", "de_DE"}}, {"en_GB.UTF-8"}},
        {{{"LC_MESSAGES", "id_ID"}, {"LANG", "de_DE"}}, {"id_ID"}},
        // empty values and empty list entries are not there
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "en_US"}}, {"en_US"}},
        {{{"LANGUAGE", ":fr::en:"}}, {"fr", "en"}},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& [k, v] : c.env) what += k + "=" + v + " ";
        EXPECT_EQ(fromEnv(c.env), c.wanted) << what;
    }
}

TEST(StartLanguage, TheFirstLanguageTheGameHasWins) {
    const int id = Languages::fromCode("id"), en = Languages::fromCode("en"), de = Languages::fromCode("de"),
              fr = Languages::fromCode("fr"), pt = Languages::fromCode("pt");
    ASSERT_EQ(id, 0);
    ASSERT_EQ(en, 1);
    ASSERT_GT(de, 1);
    ASSERT_GT(fr, 1);
    struct Case {
        std::vector<std::string> wanted;
        int language;
    };
    const Case cases[] = {
        {{}, id},                               // nothing set
        {{"C"}, id},                            // LANG=C
        {{"POSIX"}, id},
        {{"C.UTF-8"}, id},
        {{"id_ID.UTF-8"}, id},
        {{"en_GB.UTF-8"}, en},
        {{"de_DE.UTF-8"}, de},                  // LANG=de_DE.UTF-8
        {{"xx", "fr"}, fr},                     // LANGUAGE=xx:fr: xx is no language here
        {{"xx", "id", "en_US"}, id},            // the first one the game has
        {{"de-DE", "en-US", "id"}, de},         // a browser's list
        {{"pt-BR"}, pt},
        {{"nl_NL.UTF-8"}, en},                  // a language the game does not have
        {{"xx", "yy"}, en},
        {{"zh-TW"}, en},                        // Traditional Chinese is another language
        {{"C", "id_ID"}, id},
        {{"EN_us"}, en},                        // written in capitals
        {{"sr@latin"}, en},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& w : c.wanted) what += w + " ";
        EXPECT_EQ(Languages::choose(c.wanted), c.language) << what;
    }
}

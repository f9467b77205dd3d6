/*
 * Checks how NuvikUserData picks its key, enciphers names and values into eng::SettingsStore, and
 * answers for absent, plain, oversized or unwritable entries. The key comes from a zip split over
 * two asset files, or from the build's fallback key when those files do not yield one. init() has
 * to set it before the first save or load. The tests also look beneath the interface, enciphering
 * a name themselves to read the raw stored text.
 */
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "ServicesFixture.h"
#include "ZipFixture.h"

namespace {

class NuvikUserDataTest : public ServicesFixture {
  protected:
    void useFallbackKey() { NuvikUserData::init(); }  // no data files in the asset root

    // Works because a name enciphers to the same text each time under one key, so the entry can be
    // found again. The key must be the one the value was saved under, and "<absent>" tells a
    // missing entry from a stored one.
    std::string storedValue(const std::string& name) {
        return eng::SettingsStore::getString(NuvikUserData::_EncryptString(name, true), "<absent>");
    }
};

TEST_F(NuvikUserDataTest, UseBeforeInitThrowsOnceThenWorks) {
    EXPECT_THROW(NuvikUserData::SaveIntData("FORCE_UNZIP", 1), std::invalid_argument);
    EXPECT_TRUE(eng::Log::contains("WARNING : Key Belum di set di awal"));
    // Nothing was stored by the refused call, and the key is now set.
    EXPECT_EQ(NuvikUserData::_raw, eng::BuildSettings::get("userdata.fallback_key"));
    // This lookup needs a key itself; it can run only because the refused call has set one.
    EXPECT_EQ(storedValue("FORCE_UNZIP"), "<absent>");
    NuvikUserData::SaveIntData("FORCE_UNZIP", 1);
    EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 1);
}

TEST_F(NuvikUserDataTest, LoadBeforeInitThrows) {
    try {
        NuvikUserData::LoadStringData("resourcespath", "");
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW so
        // that the message can be compared too.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Belum di init");
    }
}

// Names must encipher the same way each time or no entry could be found again. Values need not, so
// saving 12.5 twice gives two different texts that both decipher to "12.500000".
TEST_F(NuvikUserDataTest, SameNameSameStoredNameValuesDifferButReadEqual) {
    useFallbackKey();
    const std::string storedName = NuvikUserData::_EncryptString("ZIP_SIZE", true);
    EXPECT_EQ(storedName, NuvikUserData::_EncryptString("ZIP_SIZE", true));
    NuvikUserData::SaveFloatData("ZIP_SIZE", 12.5f);
    const std::string first = storedValue("ZIP_SIZE");
    // Replaces the entry, since the stored name is the same.
    NuvikUserData::SaveFloatData("ZIP_SIZE", 12.5f);
    const std::string second = storedValue("ZIP_SIZE");
    EXPECT_NE(first, second);
    EXPECT_EQ(NuvikUserData::_DecryptString(first), "12.500000");
    EXPECT_EQ(NuvikUserData::_DecryptString(second), "12.500000");
    EXPECT_FLOAT_EQ(NuvikUserData::LoadFloatData("ZIP_SIZE", 0.f), 12.5f);
    // Neither the name nor the value is stored in plain.
    EXPECT_EQ(storedName.find("ZIP"), std::string::npos);
    EXPECT_EQ(first.find("12.5"), std::string::npos);
}

TEST_F(NuvikUserDataTest, ValuesOfEveryKindReadBack) {
    useFallbackKey();
    NuvikUserData::SaveStringData("s", "Resources/x y");
    NuvikUserData::SaveIntData("i", -42);
    NuvikUserData::SaveIntData("zero", 0);
    NuvikUserData::SaveBoolData("b", true);
    NuvikUserData::SaveBoolData("f", false);
    EXPECT_EQ(NuvikUserData::LoadStringData("s", ""), "Resources/x y");
    // The default differs from the stored value, so -42 can come only from the store.
    EXPECT_EQ(NuvikUserData::LoadIntData("i", 7), -42);
    // An enciphered 0 holds a separator letter, so it never equals the default text "0".
    const std::string zeroText = storedValue("zero");
    // Fatal, because back() on an empty string is undefined.
    ASSERT_FALSE(zeroText.empty());
    // The cast is needed: std::isalpha is undefined for negative values, which a plain char can
    // hold.
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(zeroText.back())));
    EXPECT_EQ(NuvikUserData::_DecryptString(zeroText), "0");
    EXPECT_EQ(NuvikUserData::LoadIntData("zero", 0), 0);
    EXPECT_TRUE(NuvikUserData::LoadBoolData("b", false));
    EXPECT_FALSE(NuvikUserData::LoadBoolData("f", true));
    const std::string boolText = NuvikUserData::_DecryptString(storedValue("b"));
    // A stored bool is the word, three filler letters and the word again: 4 + 3 + 4 = 11
    // characters, with the second word at index 7.
    ASSERT_EQ(boolText.size(), 11u);
    EXPECT_EQ(boolText.substr(0, 4), "true");
    EXPECT_EQ(boolText.substr(7), "true");
}

TEST_F(NuvikUserDataTest, BoolReadsTrueWhateverTheThreeLetters) {
    useFallbackKey();
    // Only the start of the text counts: "truezzzfalse" and the short "trueQ" read as true, while
    // "falsetrue" below reads as false.
    for (const char* plain : {"trueAAAtrue", "truezzzfalse", "trueQ"}) {
        // Written straight to the store, because SaveBoolData cannot produce these texts.
        eng::SettingsStore::setString(NuvikUserData::_EncryptString("b", true),
                                      NuvikUserData::_EncryptString(plain, false));
        EXPECT_TRUE(NuvikUserData::LoadBoolData("b", false)) << plain;
    }
    eng::SettingsStore::setString(NuvikUserData::_EncryptString("b", true),
                                  NuvikUserData::_EncryptString("falsetrue", false));
    // The default is true, so false shows that the entry was really read.
    EXPECT_FALSE(NuvikUserData::LoadBoolData("b", true));
}

TEST_F(NuvikUserDataTest, PlainEntryMigratesToProtectedCopy) {
    useFallbackKey();
    eng::SettingsStore::setInt("FORCE_UNZIP", 3);
    // With no protected entry yet, the load falls back to the plain one and saves a protected copy
    // of it. Later loads find that copy first, which is why the plain 9 below goes unnoticed.
    EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 3);
    EXPECT_NE(storedValue("FORCE_UNZIP"), "<absent>");
    EXPECT_TRUE(eng::SettingsStore::has("FORCE_UNZIP"));  // the plain entry stays
    eng::SettingsStore::setInt("FORCE_UNZIP", 9);         // later plain changes are not seen
    EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 3);
}

TEST_F(NuvikUserDataTest, AbsentEverywhereGivesDefaultAndWritesNothing) {
    useFallbackKey();
    eng::EventStream::clearRecorded();
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", "dflt"), "dflt");
    EXPECT_EQ(NuvikUserData::LoadIntData("n", 5), 5);
    // The default is returned but not saved, so a later load with another default is not bound to
    // this one.
    EXPECT_EQ(storedValue("resourcespath"), "<absent>");
    EXPECT_TRUE(eng::EventStream::recorded("setting").empty());
}

TEST_F(NuvikUserDataTest, WritesAreReportedByNameOnly) {
    useFallbackKey();
    eng::EventStream::clearRecorded();
    NuvikUserData::SaveStringData("resourcespath", "/secret/place/");
    const auto events = eng::EventStream::recorded("setting");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["store"], "protected");
    EXPECT_EQ(events[0]["key"], "resourcespath");
    // The event must not carry the value, or protected data would show up in plain in the event
    // stream.
    EXPECT_FALSE(events[0].contains("value"));
}

TEST_F(NuvikUserDataTest, KeyLengthValueStoredOneMoreRefused) {
    useFallbackKey();
    // The key's length is the upper limit for a text: 122 characters are stored, 123 are refused.
    const size_t keyLength = NuvikUserData::_raw.size();
    ASSERT_EQ(keyLength, 122u);
    const std::string exact(keyLength, 'x');
    NuvikUserData::SaveStringData("long", exact);
    EXPECT_EQ(NuvikUserData::LoadStringData("long", ""), exact);

    NuvikUserData::SaveStringData("longer", exact + "y");
    EXPECT_EQ(storedValue("longer"), "<absent>");
    EXPECT_EQ(NuvikUserData::LoadStringData("longer", "d"), "d");
    // The limit holds for names too. The save stores nothing, and the load gives its default of 4
    // without throwing.
    const std::string longName(keyLength + 1, 'n');
    NuvikUserData::SaveIntData(longName, 1);
    EXPECT_EQ(NuvikUserData::LoadIntData(longName, 4), 4);
    EXPECT_TRUE(eng::Log::contains("longer than the key"));
}

TEST_F(NuvikUserDataTest, NonAsciiResourcePathRoundTrips) {
    useFallbackKey();
    // A hex escape runs on over any hex digits after it. These end correctly because s and l are
    // not hex digits; a letter from a to f there would need a split literal.
    const std::string path = "/home/\xc3\x85sa M\xc3\xbcller/.local/share/kipra-bendera/Resources/";
    NuvikUserData::SaveStringData("resourcespath", path);
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), path);
}

TEST_F(NuvikUserDataTest, SuperKeyFromTheJoinedDataFiles) {
    // Two entries: the first gives 100 key bytes, the second 3; the key is second's + first's.
    std::string first, second = "\x01\xfe\x7f";
    // The values pass 127 from i = 18 on (18 * 7 + 3 = 129), so the key also gets bytes that are
    // negative where char is signed.
    for (int i = 0; i < 150; ++i) first += char(i * 7 + 3);
    // Both entries are longer than what is used: 100 of 150 bytes and 3 of 7, which makes a key of
    // 103 bytes.
    const std::string zip = ZipFixture::build({{"k1.bin", first}, {"k2.bin", second + "tail"}});
    // The cut falls at an arbitrary byte, so neither half is an archive by itself; they must be
    // joined in this order.
    writeFile(assets + "internal/data/aadt.nuvik", zip.substr(0, 90));
    writeFile(assets + "internal/data/abdt.nuvik", zip.substr(90));
    NuvikUserData::init();
    EXPECT_EQ(NuvikUserData::_raw, second + first.substr(0, 100));
    EXPECT_EQ(readFile(writable + "tbbt.zip"), zip);
    // Key bytes of 128 and more still give entries that read back.
    NuvikUserData::SaveStringData("resourcespath", "/data/Resources/");
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), "/data/Resources/");
}

TEST_F(NuvikUserDataTest, DamagedOrShortDataFilesFallBack) {
    const std::string fallback = eng::BuildSettings::get("userdata.fallback_key");
    struct Case {
        const char* what;
        std::string a, b;
    };
    // 99 bytes is one short of the 100 that the first entry has to give.
    const std::string shortZip = ZipFixture::build({{"k1", std::string(99, 'a')}, {"k2", "abc"}});
    // The archive itself is whole and its entry long enough; only the second entry is lacking.
    const std::string oneEntry = ZipFixture::build({{"k1", std::string(200, 'a')}});
    const Case cases[] = {
        {"not a zip", "hello", "world"},
        {"first entry too short", shortZip.substr(0, 10), shortZip.substr(10)},
        {"one entry", oneEntry, ""},
    };
    for (const auto& c : cases) {
        writeFile(assets + "internal/data/aadt.nuvik", c.a);
        writeFile(assets + "internal/data/abdt.nuvik", c.b);
        // Drops the key of the row before, so the one compared comes from this row's init().
        NuvikUserData::reset();
        NuvikUserData::init();
        EXPECT_EQ(NuvikUserData::_raw, fallback) << c.what;
    }
}

// A missing data file switches to the fallback key with one line naming the file, never silently.
TEST_F(NuvikUserDataTest, AMissingDataFileIsNamedWhenTheFallbackKeyIsUsed) {
    const std::string zip = ZipFixture::build({{"k1", std::string(150, 'a')}, {"k2", "abcd"}});
    const char* files[] = {"internal/data/aadt.nuvik", "internal/data/abdt.nuvik"};
    for (int missing = 0; missing < 2; ++missing) {
        SCOPED_TRACE(files[missing]);
        // Both files are written anew each round, because the round before removed one of them.
        writeFile(assets + files[0], zip.substr(0, 80));
        writeFile(assets + files[1], zip.substr(80));
        std::remove((assets + files[missing]).c_str());
        NuvikUserData::reset();
        eng::Log::clear();
        NuvikUserData::init();
        EXPECT_EQ(NuvikUserData::_raw, eng::BuildSettings::get("userdata.fallback_key"));
        int said = 0;
        for (const std::string& line : eng::Log::lines())
            said += line.find(assets + files[missing]) != std::string::npos &&
                    line.find("fallback key") != std::string::npos;
        // Counts lines holding both the path and the words "fallback key", so two separate lines
        // would not pass.
        EXPECT_EQ(said, 1);
        EXPECT_FALSE(eng::Log::contains(assets + files[1 - missing])) << "the file that is there";
    }
}

// The key does not depend on writing the joined copy: with "tbbt.zip" unwritable (a folder
// stands at its name, which refuses the write for any user) the key stays the one the values
// were stored under, and they read back.
TEST_F(NuvikUserDataTest, KeyStaysWhenItsJoinedCopyCannotBeWritten) {
    std::string first;
    for (int i = 0; i < 120; ++i) first += char('a' + i % 26);
    const std::string zip = ZipFixture::build({{"k1.bin", first}, {"k2.bin", "xyz"}});
    writeFile(assets + "internal/data/aadt.nuvik", zip.substr(0, 70));
    writeFile(assets + "internal/data/abdt.nuvik", zip.substr(70));
    NuvikUserData::init();
    const std::string key = NuvikUserData::_raw;
    // Makes sure the key came from the data files. With the fallback key in both runs, the
    // comparison below would prove nothing.
    ASSERT_NE(key, eng::BuildSettings::get("userdata.fallback_key"));
    NuvikUserData::SaveStringData("resourcespath", "/kept/Resources/");

    NuvikUserData::reset();
    // The first init() left a file of this name, which must go before a folder can take its place.
    fs::remove(writable + "tbbt.zip");
    fs::create_directories(writable + "tbbt.zip");
    NuvikUserData::init();
    EXPECT_EQ(NuvikUserData::_raw, key);
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), "/kept/Resources/");
}

// A write the stored settings refuse (another process holds the store's lock) is reported as a
// failure: one log line and no "setting" event, and nothing reads back.
TEST_F(NuvikUserDataTest, AFailedWriteIsNotReportedAsDone) {
    useFallbackKey();
    NuvikUserData::SaveIntData("FORCE_UNZIP", 1);  // opens the store
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((writable + "settings.sqlite").c_str(), &holder), SQLITE_OK);
    // The exclusive transaction on this second connection keeps other connections from writing
    // until the rollback.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // Removes the event of the successful first save, so the empty list below speaks for the
    // refused one alone.
    eng::EventStream::clearRecorded();
    eng::Log::clear();

    NuvikUserData::SaveIntData("FORCE_UNZIP", 2);

    EXPECT_TRUE(eng::EventStream::recorded("setting").empty());
    EXPECT_TRUE(eng::Log::contains("NuvikUserData: \"FORCE_UNZIP\" was not stored"));
    // The lock is released before the load, which then finds the 1 from the first save intact.
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 1);
}

}  // namespace

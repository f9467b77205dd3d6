/*
 * Checks that settings keep their exact values across overwriting, reopening and type changes, and
 * that a damaged file does not stop the program. SettingsStore is process-wide and keeps an SQLite
 * database in the writable folder, so the fixture points that folder at a temporary one before the
 * store is used. Reads take a default for keys that are absent or cannot be converted. Reported
 * writes also emit an event, which the fixture records from the start of each test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "TestSupport.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"

using eng::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::Files::setWritablePath(dir.path());
        SettingsStore::reset();
        eng::EventStream::reset();
        eng::EventStream::startRecording();
    }
    // The store is reset first, while its folder is still there: dir is a member and goes only
    // after TearDown.
    void TearDown() override {
        SettingsStore::reset();
        eng::EventStream::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
    }
    // Close and reopen, as a new process would.
    void reopen() { SettingsStore::setFilePath(dir / "settings.sqlite"); }
    std::string storePath() const { return dir / "settings.sqlite"; }

    TempDir dir;
};

TEST_F(SettingsStoreTest, DefaultsWhenAbsentAndValuesAfterWrite) {
    EXPECT_TRUE(SettingsStore::getBool("MUSIC", true));
    EXPECT_FALSE(SettingsStore::getBool("assetLoaded", false));
    EXPECT_EQ(SettingsStore::getInt("HighTebakCepat", 0), 0);
    EXPECT_EQ(SettingsStore::getString("APP_VERSION", "1.0.0"), "1.0.0");
    // Reading with a default does not store that default, so the key is still absent after the
    // getBool above.
    EXPECT_FALSE(SettingsStore::has("MUSIC"));

    SettingsStore::setBool("MUSIC", false);
    SettingsStore::setInt("HighTebakCepat", 140);
    SettingsStore::setString("APP_VERSION", "2.3.4");
    EXPECT_FALSE(SettingsStore::getBool("MUSIC", true));
    EXPECT_EQ(SettingsStore::getInt("HighTebakCepat", 0), 140);
    EXPECT_EQ(SettingsStore::getString("APP_VERSION", "1.0.0"), "2.3.4");

    // Overwrite keeps one entry per key.
    SettingsStore::setInt("HighTebakCepat", 90);
    EXPECT_EQ(SettingsStore::getInt("HighTebakCepat", 0), 90);
    SettingsStore::remove("HighTebakCepat");
    // Once removed, the key gives the caller's default again, not the old 90 or 140.
    EXPECT_EQ(SettingsStore::getInt("HighTebakCepat", -7), -7);
}

TEST_F(SettingsStoreTest, ValuesSurviveReopening) {
    SettingsStore::setBool("f_st", false);
    SettingsStore::setInt("USER_LANG", 1);
    SettingsStore::setFloat("ZIP", 0.1f);
    SettingsStore::setString("k", "v");
    reopen();
    EXPECT_FALSE(SettingsStore::getBool("f_st", true));
    EXPECT_EQ(SettingsStore::getInt("USER_LANG", 0), 1);
    EXPECT_EQ(SettingsStore::getFloat("ZIP", 0.0f), 0.1f);
    EXPECT_EQ(SettingsStore::getString("k", ""), "v");
    // The store lives in the writable folder.
    EXPECT_TRUE(eng::Files::exists(storePath()));
}

TEST_F(SettingsStoreTest, FloatsReadBackBitForBit) {
    // Values that a careless conversion would spoil: a third needs more than six significant
    // digits, the smallest denormal could become zero, and -0.0f could lose its sign. 16777217 is
    // 2^24 + 1, which a float already holds as 16777216.
    const float cases[] = {0.1f,
                           1.0f / 3.0f,
                           -2.5e-7f,
                           16777217.0f,
                           FLT_MIN,
                           std::numeric_limits<float>::denorm_min(),
                           FLT_MAX,
                           -FLT_MAX,
                           -0.0f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    const char* keys[] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    // Keys and values are paired by index, so a value added without a key must stop the build.
    static_assert(std::size(keys) == std::size(cases));
    // All values are written before the store is reopened, so each one is then read from the file.
    for (size_t i = 0; i < std::size(cases); ++i) SettingsStore::setFloat(keys[i], cases[i]);
    reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float f = cases[i];
        const float back = SettingsStore::getFloat(keys[i], 42.0f);
        uint32_t a, b;
        // Bits are compared because == treats 0.0f and -0.0f as equal, and memcpy is a
        // well-defined way to get at them.
        std::memcpy(&a, &f, 4);
        std::memcpy(&b, &back, 4);
        EXPECT_EQ(a, b) << "value " << f << " came back as " << back;
    }
    // NaN has many bit patterns and is not equal to itself, so it is tested apart with isnan.
    // SQLite turns a NaN bound as a real into NULL, so it would not come back as NaN from a plain
    // real column.
    SettingsStore::setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(SettingsStore::getFloat("nan", 1.0f)));
}

TEST_F(SettingsStoreTest, IntsAndStringsRoundTrip) {
    const int ints[] = {0, 1, -1, INT32_MAX, INT32_MIN};
    for (int v : ints) {
        SettingsStore::setInt("i", v);
        // The default 12345 is not among the values, so a lost entry cannot pass for a stored one.
        EXPECT_EQ(SettingsStore::getInt("i", 12345), v);
    }
    // The explicit length keeps the NUL and what follows it, 3 + 1 + 6 = 10 characters; handled as
    // a C string, the value would end after "nul".
    const std::string strings[] = {"", "Kipra Bendera", "emoji \xF0\x9F\x87\xAE\xF0\x9F\x87\xA9",
                                   std::string("nul\0inside", 10),
                                   "quote ' and \" and ;DROP TABLE settings;"};
    for (const std::string& s : strings) {
        SettingsStore::setString("s", s);
        EXPECT_EQ(SettingsStore::getString("s", "default"), s);
    }
    // Keys are data too, never SQL.
    SettingsStore::setInt("x'); DELETE FROM settings; --", 5);
    EXPECT_EQ(SettingsStore::getInt("x'); DELETE FROM settings; --", 0), 5);
    // The last string written must still be there. Had the key above been run as SQL, the table
    // would be empty and "gone" would come back.
    EXPECT_EQ(SettingsStore::getString("s", "gone"), strings[4]);
}

TEST_F(SettingsStoreTest, ReadsAcrossTypesGiveSensibleValuesOrTheDefault) {
    SettingsStore::setString("num", "17");
    SettingsStore::setString("word", "abc");
    SettingsStore::setFloat("real", 2.75f);
    SettingsStore::setBool("flag", true);
    // Numeric text is converted, other text gives the default, and a real is cut, so 2.75 reads as
    // 2.
    EXPECT_EQ(SettingsStore::getInt("num", 0), 17);
    EXPECT_EQ(SettingsStore::getInt("word", -1), -1);
    EXPECT_EQ(SettingsStore::getInt("real", 0), 2);
    EXPECT_EQ(SettingsStore::getInt("flag", 0), 1);
    EXPECT_EQ(SettingsStore::getFloat("num", 0.0f), 17.0f);
    EXPECT_EQ(SettingsStore::getFloat("word", -1.0f), -1.0f);
    EXPECT_TRUE(SettingsStore::getBool("num", true));  // non-numeric-bool text: default
    EXPECT_FALSE(SettingsStore::getBool("word", false));
    // 2.75 is exact in binary, so its text has no stray digits.
    EXPECT_EQ(SettingsStore::getString("real", ""), "2.75");
}

TEST_F(SettingsStoreTest, EveryWriteIsOneEventAndUnreportedWritesAreSilent) {
    SettingsStore::setBool("f_st", false);
    SettingsStore::setInt("HighTebakGambar", 70);
    SettingsStore::setFloat("vol", 0.5f);
    SettingsStore::setString("APP_VERSION", "1.0.0");
    // Stored like any other string but without an event, so five writes give the four events
    // expected below.
    SettingsStore::setStringUnreported("60O12O", "99a1b");
    SettingsStore::getInt("HighTebakGambar", 0);  // reads are not events

    const auto events = eng::EventStream::recorded("setting");
    ASSERT_EQ(events.size(), 4u);
    const eng::Json expected[] = {
        {{"store", "plain"}, {"key", "f_st"}, {"value", false}},
        {{"store", "plain"}, {"key", "HighTebakGambar"}, {"value", 70}},
        {{"store", "plain"}, {"key", "vol"}, {"value", 0.5}},
        {{"store", "plain"}, {"key", "APP_VERSION"}, {"value", "1.0.0"}},
    };
    for (size_t i = 0; i < 4; ++i) {
        // Only the expected fields are compared, so an event may carry more. The 0.5 is exact both
        // as float and as double, so it compares equal.
        for (auto it = expected[i].begin(); it != expected[i].end(); ++it)
            EXPECT_EQ(events[i][it.key()], it.value()) << "event " << i << " field " << it.key();
    }
    EXPECT_EQ(SettingsStore::getString("60O12O", ""), "99a1b");
}

TEST_F(SettingsStoreTest, StoreUsesWriteAheadLogging) {
    SettingsStore::setInt("a", 1);
    // Closes the database before its file is read directly.
    SettingsStore::reset();
    // Bytes 18 and 19 of the database header are 2 for a WAL database.
    std::ifstream in(storePath(), std::ios::binary);
    char header[20] = {};
    in.read(header, 20);
    // The header text is 16 bytes long with its closing NUL, which is left out here.
    ASSERT_EQ(std::string(header, 15), "SQLite format 3");
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

// Damaged store files at start-up: each is set aside with one log line and the game starts
// with defaults on a fresh store that then works normally.
TEST_F(SettingsStoreTest, DamagedStoreIsSetAsideAndDefaultsApply) {
    // A real store to truncate.
    SettingsStore::setInt("HighTebakCepat", 300);
    // At least 40000 bytes of values, so the database spans many pages and cutting it in half
    // removes real content.
    for (int i = 0; i < 200; ++i)
        SettingsStore::setString("filler" + std::to_string(i), std::string(200, 'z'));
    SettingsStore::reset();  // checkpoints the journal into the main file
    const std::string good = eng::Files::readByteString(storePath());
    ASSERT_GT(good.size(), 8192u);

    struct Case {
        const char* name;
        std::string content;
    };
    // An empty file counts as damaged too, although SQLite itself would open it as a new database.
    // The 50 bytes end inside the 100-byte database header.
    const Case cases[] = {
        {"empty", ""},
        {"truncated header", good.substr(0, 50)},
        {"truncated body", good.substr(0, good.size() / 2)},
        {"not a database", "this is a text file that happens to sit where the store should be\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is closed before its files are deleted. The deletion also clears what the
        // previous case set aside, so asideCount covers this case alone.
        SettingsStore::reset();
        for (const auto& f : listDir(dir.path())) std::filesystem::remove(dir / f);
        ASSERT_TRUE(eng::Files::write(storePath(), c.content));
        eng::Log::clear();

        // This first read opens the store and meets the damage. It must give the default, even
        // where half of the database that held 300 is still there.
        EXPECT_EQ(SettingsStore::getInt("HighTebakCepat", 0), 0);
        ASSERT_EQ(eng::Log::lines().size(), 1u);
        EXPECT_NE(eng::Log::lines()[0].find("set aside"), std::string::npos) << eng::Log::lines()[0];

        int asideCount = 0;
        for (const auto& f : listDir(dir.path())) {
            // The -wal and -shm files that SQLite keeps beside a database may be set aside under
            // the same prefix, so they are left out of the count.
            if (f.rfind("settings.sqlite.bad-", 0) == 0 && f.find("-wal") == std::string::npos &&
                f.find("-shm") == std::string::npos) {
                ++asideCount;
                // The damaged file is kept byte for byte, not repaired or emptied.
                EXPECT_EQ(eng::Files::readByteString(dir / f), c.content);
            }
        }
        EXPECT_EQ(asideCount, 1);

        // The new store must also keep its data: the value is read back after reopening, and the
        // log still holds its one line, so the reopening found no damage.
        SettingsStore::setInt("HighTebakCepat", 10);
        reopen();
        EXPECT_EQ(SettingsStore::getInt("HighTebakCepat", 0), 10);
        EXPECT_EQ(eng::Log::lines().size(), 1u);
    }
}

}  // namespace

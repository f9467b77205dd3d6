// Zip reading on archives made by Info-ZIP's zip, plain and with a traditional password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "TestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/ZipArchive.h"

using eng::ZipArchive;

namespace {

// Builds three archives from the same source files for each test: plain, password protected and
// stored. Tests that damage an archive work on a copy of its bytes or write a separate file.
class ZipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        // Random data does not compress, so the entries stay large and multi-chunk.
        std::mt19937 rng(7);
        // The fixed seed gives the same 100000 bytes on every run, so a failure can be repeated.
        for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>(rng()));
        ASSERT_TRUE(eng::Files::write(dir / "src/Resources/gfx/big.bin", big));
        ASSERT_TRUE(eng::Files::write(dir / "src/Resources/a.txt", "first entry"));
        ASSERT_TRUE(eng::Files::write(dir / "src/Resources/sfx/touch.ogg", std::string(5000, 's')));
        // Fixed order: folder, files; -0 stores without compression (used for the CRC case).
        zip("plain.zip", "");
        // The single quotes keep the shell from interpreting the password. It must stay equal to
        // the one in the streaming test.
        zip("protected.zip", "-P 'pw:Q1iw9kkgwqgkG2as+log'");
        zip("stored.zip", "-0");
    }
    void TearDown() override { eng::Log::setEchoToStderr(true); }

    // Runs inside src so that entry names begin with "Resources/", and puts the archive one level
    // up. Without a recursive option only the listed paths become entries: sfx/ is not listed, so
    // it gets no folder entry and the total is five.
    void zip(const std::string& name, const std::string& options) {
        const std::string cmd = "cd '" + dir.path() + "src' && zip -q -X " + options + " '../" + name +
                                "' Resources/ Resources/a.txt Resources/gfx/ Resources/gfx/big.bin "
                                "Resources/sfx/touch.ogg";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // Reads to the end or to the first error. A negative count sets the flag and returns what was
    // read before it, so callers must check the flag before using the data. The large entry
    // exceeds the 8192-byte buffer, so it needs at least 13 reads.
    static std::string readAll(eng::ZipEntryReader& r, bool* failed) {
        std::string out;
        char buf[8192];
        *failed = false;
        for (;;) {
            const int64_t n = r.read(buf, sizeof buf);
            if (n < 0) {
                *failed = true;
                return out;
            }
            if (n == 0) return out;
            out.append(buf, static_cast<size_t>(n));
        }
    }

    TempDir dir;
    std::string big;
    // Must match the order of paths in the zip command, because the tests use positions in this
    // list as entry indexes.
    const std::vector<std::string> names = {"Resources/", "Resources/a.txt", "Resources/gfx/",
                                            "Resources/gfx/big.bin", "Resources/sfx/touch.ogg"};
};

TEST_F(ZipTest, NamesInArchiveOrderFromFileAndFromBytes) {
    for (bool fromBytes : {false, true}) {
        SCOPED_TRACE(fromBytes ? "bytes" : "file");
        ZipArchive z;
        ASSERT_TRUE(fromBytes ? z.openBytes(eng::Files::readByteString(dir / "plain.zip"))
                              : z.openFile(dir / "plain.zip"));
        ASSERT_EQ(z.entryCount(), 5);
        std::vector<std::string> walked;
        // An empty name marks the end of the walk, and asking again afterwards must still give an
        // empty name.
        for (std::string n = z.firstEntryName(); !n.empty(); n = z.nextEntryName()) walked.push_back(n);
        EXPECT_EQ(walked, names);
        EXPECT_EQ(z.nextEntryName(), "");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(z.entryName(i), names[i]);
        // Index 2 is "Resources/gfx/" and index 3 is the file inside it, so one of each kind is
        // checked.
        EXPECT_TRUE(ZipArchive::isDirectoryName(z.entryName(2)));
        EXPECT_FALSE(ZipArchive::isDirectoryName(z.entryName(3)));
        EXPECT_EQ(z.entryData("Resources/gfx/big.bin"), big);
        EXPECT_EQ(z.entryData("Resources/a.txt"), "first entry");
    }
}

TEST_F(ZipTest, StreamingReadsWithAndWithoutPassword) {
    const std::string password = "pw:Q1iw9kkgwqgkG2as+log";
    // "opens" is the expected result of streaming the large entry, and "readsClean" that of
    // reading the small one in a single call.
    struct Case {
        const char* archive;
        std::string password;
        bool opens;
        bool readsClean;
    };
    const Case cases[] = {
        {"plain.zip", "", true, true},
        {"plain.zip", password, true, true},  // a password is not needed and does no harm
        {"protected.zip", password, true, true},
        {"protected.zip", "", false, false},
        {"protected.zip", "wrong password", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " / '" + c.password + "'");
        ZipArchive z;
        ASSERT_TRUE(z.openFile(dir / c.archive));
        // Cleared after the archive was opened, so the count below covers just the attempt on this
        // entry.
        eng::Log::clear();
        // Index 3 is the large random entry, so the password has to hold over many chunks.
        eng::ZipEntryReader r = z.openEntry(int64_t{3}, c.password);
        bool failed = false;
        std::string data;
        if (r.isOpen()) data = readAll(r, &failed);
        // libzip's check byte lets 1 in 256 wrong passwords through the open; the checksum then
        // fails the read. Either way the wrong password never yields data.
        if (c.opens) {
            ASSERT_TRUE(r.isOpen());
            EXPECT_FALSE(failed);
            EXPECT_EQ(data, big);
        } else {
            // If the reader didn't open, the flag is still false and the data empty; if it did,
            // the read must have failed. One log line is expected either way.
            EXPECT_TRUE(!r.isOpen() || failed);
            EXPECT_NE(data, big);
            EXPECT_EQ(eng::Log::lines().size(), 1u);
        }
        bool ok = true;
        // The one-call form hides where a failure happened: a refused open and a bad checksum both
        // give an empty string and ok false.
        const std::string whole = z.entryData("Resources/a.txt", c.password, &ok);
        EXPECT_EQ(ok, c.readsClean);
        EXPECT_EQ(whole, c.readsClean ? "first entry" : "");
    }
}

TEST_F(ZipTest, DamagedArchivesFailSoftly) {
    const std::string good = eng::Files::readByteString(dir / "plain.zip");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A zip's directory and end record sit at its tail, so half the file has neither. The end
    // record is at least 22 bytes long, so cutting 10 leaves it incomplete.
    const Case cases[] = {
        {"truncated to half", good.substr(0, good.size() / 2)},
        {"truncated end record", good.substr(0, good.size() - 10)},
        {"empty", ""},
        {"not a zip", "hello, this is not an archive at all, just some text that goes on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(eng::Files::write(dir / "bad.zip", c.bytes));
        // The same bytes go through both ways of opening, which must fail alike with one log line.
        for (bool fromBytes : {false, true}) {
            ZipArchive z;
            eng::Log::clear();
            EXPECT_FALSE(fromBytes ? z.openBytes(c.bytes) : z.openFile(dir / "bad.zip"));
            EXPECT_EQ(eng::Log::lines().size(), 1u);
            // An archive that failed to open stays usable as an empty one: no entries, empty names
            // and data, and readers that aren't open.
            EXPECT_EQ(z.entryCount(), 0);
            EXPECT_EQ(z.firstEntryName(), "");
            EXPECT_EQ(z.entryData("Resources/a.txt"), "");
            EXPECT_FALSE(z.openEntry(int64_t{0}).isOpen());
        }
    }
    ZipArchive z;
    EXPECT_FALSE(z.openFile(dir / "missing.zip"));
}

TEST_F(ZipTest, BadChecksumIsAReadError) {
    std::string bytes = eng::Files::readByteString(dir / "stored.zip");
    // Stored without compression, the entry's data appears verbatim: change one byte of it.
    const size_t at = bytes.find(big.substr(5000, 32));
    ASSERT_NE(at, std::string::npos);
    // XOR with a non-zero value always changes the byte, whatever it was.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    ZipArchive z;
    // Only entry content changed, so the directory still reads well and the damage shows up no
    // earlier than the read.
    ASSERT_TRUE(z.openBytes(bytes));
    eng::ZipEntryReader r = z.openEntry("Resources/gfx/big.bin");
    ASSERT_TRUE(r.isOpen());
    bool failed = false;
    // The returned bytes are ignored on purpose: with streaming, data is handed out before the
    // checksum can be judged, so only the flag counts.
    readAll(r, &failed);
    EXPECT_TRUE(failed);
    char buf[16];
    EXPECT_EQ(r.read(buf, sizeof buf), -1);  // stays failed
    bool ok = true;
    // Unlike streaming, the one-call form must return nothing at all rather than the damaged
    // bytes.
    EXPECT_EQ(z.entryData("Resources/gfx/big.bin", "", &ok), "");
    EXPECT_FALSE(ok);
    // The other entries are unharmed.
    EXPECT_EQ(z.entryData("Resources/a.txt"), "first entry");
}

TEST_F(ZipTest, MissingEntriesAndIndexes) {
    ZipArchive z;
    ASSERT_TRUE(z.openFile(dir / "plain.zip"));
    eng::Log::clear();
    // Starts as true so that the check below proves the call itself wrote false.
    bool ok = true;
    EXPECT_EQ(z.entryData("Resources/none.txt", "", &ok), "");
    EXPECT_FALSE(ok);
    // Valid indexes run from 0 to 4, so 5 is the first one past the end and -1 the first one
    // before the start.
    EXPECT_FALSE(z.openEntry(int64_t{5}).isOpen());
    EXPECT_FALSE(z.openEntry(int64_t{-1}).isOpen());
    EXPECT_EQ(z.entryName(99), "");
    // Four lookups fail above but three lines are expected in total, so a change in what they log
    // shows up here.
    EXPECT_EQ(eng::Log::lines().size(), 3u);
}

}  // namespace

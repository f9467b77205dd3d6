// Entries read whole from an archive in memory: byte-exact against what Info-ZIP wrote, and
// declined (left to the zip reader) whenever they would not read back exactly.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <functional>
#include <random>

#include "AddressLimit.h"
#include "ServicesFixture.h"
#include "ZipFixture.h"
#include "services/EntryWriter.h"
#include "services/WholeEntryReader.h"
#include "services/ZipDirectory.h"

namespace {

// Builds the source files and packs them with Info-ZIP, so the reader is measured against archives
// made by another program.
class WholeEntryReaderTest : public ServicesFixture {
  protected:
    // Files that deflate well, that do not deflate at all, and an empty one.
    void makeSources() {
        src = root + "/src/";
        std::string text;
        // Repeated words and short numbers compress well; the loop stops once the text has reached
        // 200000 bytes.
        for (int i = 0; text.size() < 200000; ++i) text += "baris " + std::to_string(i * 7 % 1000) + "\n";
        // The fixed seed gives the same noise on every run, so a failure can be repeated.
        std::mt19937 rng(11);
        std::string noise(100000, '\0');
        for (char& c : noise) c = char(rng());
        // The order matters: the declining test takes files[0] as the content of d/text.txt.
        files = {{"d/text.txt", text}, {"d/noise.bin", noise}, {"empty", ""}};
        for (const auto& [name, data] : files) writeFile(src + name, data);
    }

    std::string zipped(const std::string& password, bool store) {
        const std::string zip = root + "/made.zip";
        // Info-ZIP updates an archive that already exists, so entries from an earlier call could
        // otherwise remain.
        fs::remove(zip);
        // The option -0 stores without compression. "d" and "empty" are the paths to pack,
        // relative to src.
        const std::string options = store ? "-0 d empty" : "d empty";
        EXPECT_TRUE(ZipFixture::infoZip(src, zip, password, options));
        return readFile(zip);
    }

    std::string src;
    std::vector<std::pair<std::string, std::string>> files;
};

// Takes the name from the local header: 30 fixed bytes, then the name, whose length is the 16-bit
// value at offset 26. The offsets are not checked, so the entry must come unpatched from this
// archive.
std::string entryName(const std::string& archive, const ZipDirectory::Entry& e) {
    return archive.substr(e.headerOffset + 30, ZipDirectory::le16(archive, e.headerOffset + 26));
}

TEST_F(WholeEntryReaderTest, ReadsWhatInfoZipWrites) {
    makeSources();
    struct Case {
        const char* password;
        bool store;
    };
    // Covers both methods with and without a password, because decryption and inflating can fail
    // independently.
    for (const Case c : {Case{"pw-9", false}, Case{"pw-9", true}, Case{"", false}, Case{"", true}}) {
        SCOPED_TRACE(std::string(c.password) + (c.store ? " stored" : " deflated"));
        const std::string archive = zipped(c.password, c.store);
        const auto entries = ZipDirectory::read(archive);
        ASSERT_TRUE(entries);
        // One reader serves all entries of an archive, so state left from one entry would show in
        // the next.
        WholeEntryReader reader;
        int found = 0;
        for (const auto& e : *entries) {
            const std::string name = entryName(archive, e);
            for (const auto& [file, data] : files) {
                if (file != name) continue;
                ++found;
                std::string out;
                EXPECT_TRUE(reader.read(archive, e, c.password, out)) << name;
                EXPECT_EQ(out, data) << name;
            }
        }
        // Entries that match no source file, such as a folder's own, are passed over above. This
        // count makes sure the three files were really compared.
        EXPECT_EQ(found, 3);
    }
}

TEST_F(WholeEntryReaderTest, DeclinesWhatWouldNotReadBackAndStaysUsable) {
    makeSources();
    const std::string good = zipped("pw-9", false);
    const auto entries = ZipDirectory::read(good);
    ASSERT_TRUE(entries);
    size_t textIndex = 0;
    while (textIndex < entries->size() && entryName(good, (*entries)[textIndex]) != "d/text.txt") ++textIndex;
    ASSERT_LT(textIndex, entries->size());
    const ZipDirectory::Entry text = (*entries)[textIndex];
    // The data begins after the fixed 30 bytes, the name and the extra field, whose length stands
    // at offset 28. With a 10-byte name and a 28-byte extra field, that is 68 bytes past the
    // header's start.
    const size_t dataAt = text.headerOffset + 30 + ZipDirectory::le16(good, text.headerOffset + 26) +
                          ZipDirectory::le16(good, text.headerOffset + 28);

    struct Case {
        const char* what;
        // A patch may change the archive bytes, the directory record or the password; it works on
        // copies, so the good originals stay intact.
        std::function<void(std::string& archive, ZipDirectory::Entry& e, std::string& password)> patch;
    };
    // Each row breaks one thing. For example, a header offset of size minus 10 leaves 10 bytes
    // where a local header needs 30, and a compressed size equal to the whole archive must run
    // past its end, as the data starts after a header.
    const Case cases[] = {
        {"wrong password", [](std::string&, ZipDirectory::Entry&, std::string& pw) { pw = "pw-8"; }},
        {"no password", [](std::string&, ZipDirectory::Entry&, std::string& pw) { pw.clear(); }},
        {"damaged data", [&](std::string& a, ZipDirectory::Entry& e,
                             std::string&) { a[dataAt + e.compressedSize / 2] ^= 0x5a; }},
        {"damaged CRC", [](std::string&, ZipDirectory::Entry& e, std::string&) { e.crc ^= 0x100; }},
        {"declared one byte short", [](std::string&, ZipDirectory::Entry& e, std::string&) { --e.size; }},
        {"declared one byte long", [](std::string&, ZipDirectory::Entry& e, std::string&) { ++e.size; }},
        {"data cut short", [](std::string&, ZipDirectory::Entry& e, std::string&) { e.compressedSize /= 2; }},
        {"data past the end",
         [](std::string& a, ZipDirectory::Entry& e, std::string&) { e.compressedSize = uint32_t(a.size()); }},
        {"header past the end", [](std::string& a, ZipDirectory::Entry& e,
                                   std::string&) { e.headerOffset = uint32_t(a.size() - 10); }},
        {"not a local header",
         [](std::string&, ZipDirectory::Entry& e, std::string&) { e.headerOffset += 1; }},
        {"other method", [](std::string&, ZipDirectory::Entry& e, std::string&) { e.method = 12; }},
        {"strong encryption", [](std::string&, ZipDirectory::Entry& e, std::string&) { e.flags |= 1u << 6; }},
        {"too large",
         [](std::string&, ZipDirectory::Entry& e, std::string&) { e.size = WholeEntryReader::kMaxSize + 1; }},
    };
    // The reader is shared by all rows on purpose, so that a decline is followed by a good read on
    // the same object.
    WholeEntryReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string archive = good, password = "pw-9", out;
        ZipDirectory::Entry e = text;
        c.patch(archive, e, password);
        EXPECT_FALSE(reader.read(archive, e, password, out));
        // A declined entry leaves nothing behind that spoils the next one.
        EXPECT_TRUE(reader.read(good, text, "pw-9", out));
        EXPECT_EQ(out, files[0].second);
    }
}

// An entry whose directory record declares nearly 4 GiB (0xFFFFFFFE, one short of the marker of a
// 64-bit record) is declined before room for it is asked for: in a child whose address space is
// cut to 64 MiB over its use, reading it must come back false, not throw, for both methods.
TEST_F(WholeEntryReaderTest, AnEntryDeclaringNearlyFourGibibytesIsDeclinedUpFront) {
#ifdef KB_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "the sanitizers reserve address space a limit would take away";
#else
    makeSources();
    // Stored and deflated entries are both tried, since either method could reserve room from the
    // declared size.
    for (const bool store : {true, false}) {
        SCOPED_TRACE(store ? "stored" : "deflated");
        const std::string archive = zipped("", store);
        const auto entries = ZipDirectory::read(archive);
        ASSERT_TRUE(entries);
        size_t textIndex = 0;
        while (textIndex < entries->size() && entryName(archive, (*entries)[textIndex]) != "d/text.txt")
            ++textIndex;
        ASSERT_LT(textIndex, entries->size());
        ZipDirectory::Entry e = (*entries)[textIndex];
        // Only the record in memory is changed; the archive still holds the small real entry.
        e.size = 0xFFFFFFFEu;
        // The limit is set in a child process, so neither it nor a crash can affect the other
        // tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on every path, so it never goes on into the parent's
        // remaining tests. Its code tells the result: 0 declined, 3 read, 4 threw.
        if (child == 0) {
            capAddressSpace(64 << 20);
            try {
                WholeEntryReader reader;
                std::string out;
                ::_exit(reader.read(archive, e, "", out) ? 3 : 0);
            } catch (...) {
                ::_exit(4);  // the room was asked for
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit code has meaning only after a normal exit, so death by a signal is ruled out
        // first.
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: read; 4: threw";
    }
#endif
}

TEST_F(WholeEntryReaderTest, BatchesAreWrittenInOrderAndAFailedFileIsNamed) {
    const std::string dir = writable + "out/";
    fs::create_directories(dir);
    // An old link at a target is replaced, not written through.
    writeFile(root + "/outside.txt", "keep");
    // The link points at a file outside the folder. Writing through it would change "keep", which
    // is checked at the end.
    ASSERT_EQ(::symlink((root + "/outside.txt").c_str(), (dir + "a").c_str()), 0);
    EntryWriter writer;
    std::vector<EntryWriter::File> first{{dir + "a", 1, "one"}, {dir + "b", 2, std::string(300000, 'b')}};
    ASSERT_TRUE(writer.writeFiles(std::move(first)));
    // A file written piece by piece between two batches must keep its place in the order.
    ASSERT_TRUE(writer.begin(dir + "c", 3));
    ASSERT_TRUE(writer.write("three", 5));
    ASSERT_TRUE(writer.end());
    // The folder "missing" was never made, so entry 5 cannot be created. It stands between two
    // good files to show what happens before and after a failure.
    std::vector<EntryWriter::File> second{
        {dir + "d", 4, "four"}, {dir + "missing/e", 5, "five"}, {dir + "f", 6, "six"}};
    writer.writeFiles(std::move(second));  // may already see the failure or not
    // The result that counts is this one: finish() must report the failure even if writeFiles()
    // returned before it was known.
    EXPECT_FALSE(writer.finish());
    // The number is the one given with the file, not its position in the batch, where it would be
    // 1.
    EXPECT_EQ(writer.failedEntry(), 5);
    EXPECT_EQ(readFile(dir + "a"), "one");
    EXPECT_EQ(readFile(root + "/outside.txt"), "keep");
    EXPECT_EQ(readFile(dir + "b"), std::string(300000, 'b'));
    EXPECT_EQ(readFile(dir + "c"), "three");
    // A file ahead of the failed one in the same batch is kept.
    EXPECT_EQ(readFile(dir + "d"), "four");
    EXPECT_FALSE(fs::exists(dir + "f"));  // nothing after the failed file
}

}  // namespace

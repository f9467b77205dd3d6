/*
 * Runs NuvikRes::unzipFile and unzipResources on real archives and then looks at three things: the
 * files on disk, the static progress state (unzTotal, unzProcessed, unzDone) and whether the
 * archive is still there. Large password archives come from Info-ZIP, small or odd ones from
 * ZipFixture::build. Most direct tests call unzipFile on the test thread; the progress test runs
 * it on a second thread and steps it with pipes. The resource tests plant a marked archive and a
 * password piece among the assets, then poll, because unzipResources returns while a worker is
 * still extracting.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "ServicesFixture.h"
#include "ZipFixture.h"
#include "services/ZipLinkEntries.h"

namespace {

class NuvikResUnzipTest : public ServicesFixture {
  protected:
    // 1 << 20 is 1,048,576 bytes of one letter. A different letter per file shows that an entry's
    // bytes went to its own target.
    static std::string big(char c) { return std::string(1 << 20, c); }

    // A source tree of three files zipped with a password by Info-ZIP into the writable folder.
    std::string makeThreeEntryZip(const std::string& password) {
        // The sources lie apart from the extraction folder, so a file found later under writable +
        // "Resources/" came from the archive.
        const std::string src = root + "/src/";
        // Each larger than a pipe holds, so a writer into a pipe stays inside the entry until
        // its reader has taken most of it.
        writeFile(src + "Resources/gfx/a.png", big('a'));
        writeFile(src + "Resources/sfx/b.ogg", big('b'));
        writeFile(src + "Resources/c.txt", big('c'));
        const std::string zip = writable + "dat.zip";
        // The names fix the entry order a.png, b.ogg, c.txt, and the progress test opens its pipes
        // in that order; another order would leave both threads waiting on different pipes. EXPECT
        // is used because ASSERT_TRUE cannot stand in a function that returns a value.
        EXPECT_TRUE(ZipFixture::infoZip(src, zip, password,
                                        "Resources/gfx/a.png Resources/sfx/b.ogg Resources/c.txt"));
        return zip;
    }

    // root + "/x" is where the entry "ln/x" would land if the link "ln" to root were followed, and
    // root + "/escaped" is the absolute path that one of the cases names.
    void expectOutsideUntouched() {
        EXPECT_FALSE(fs::exists(root + "/x"));
        EXPECT_FALSE(fs::exists(root + "/escaped"));
    }
};

TEST_F(NuvikResUnzipTest, ExtractsPasswordArchiveAndDeletesIt) {
    const std::string zip = makeThreeEntryZip("Q1iw9kkgwqgkG2as+piece");
    ASSERT_TRUE(NuvikRes::unzipFile(zip, true, "Q1iw9kkgwqgkG2as+piece"));
    EXPECT_EQ(readFile(writable + "Resources/gfx/a.png"), big('a'));
    EXPECT_EQ(readFile(writable + "Resources/sfx/b.ogg"), big('b'));
    EXPECT_EQ(readFile(writable + "Resources/c.txt"), big('c'));
    EXPECT_FALSE(fs::exists(zip));
    EXPECT_TRUE(NuvikRes::getUnzIsDone());
    // The counters keep their last values after the run. The progress text is built from them and
    // not from the done flag, which the pipe test below shows by catching the two apart.
    EXPECT_EQ(NuvikRes::unzTotal, 3);
    EXPECT_EQ(NuvikRes::unzProcessed, 3);
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(done)");
}

// Steps the extraction in lockstep with the test. Opening a pipe for reading blocks until the
// worker opens it for writing, so a returned open means that entry has begun; the entry is larger
// than the pipe, so the worker then waits and the counters stand still while they are checked.
TEST_F(NuvikResUnzipTest, ProgressTextsWhileEachEntryIsWritten) {
    const std::string zip = makeThreeEntryZip("pw");
    // Each target is a pipe: the extraction stops inside the entry until the test reads it.
    fs::create_directories(writable + "Resources/gfx");
    fs::create_directories(writable + "Resources/sfx");
    const std::string targets[] = {writable + "Resources/gfx/a.png", writable + "Resources/sfx/b.ogg",
                                   writable + "Resources/c.txt"};
    // The pipes must exist before the worker starts. Otherwise the extraction would create
    // ordinary files at these names and nothing would hold it back.
    for (const auto& t : targets) ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0);
    // The counters are static, so this also needs the counts of an earlier test to be gone.
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(0/0)");

    // Written by the worker and read only after join, which is what makes the plain bool usable
    // across the two threads.
    bool result = false;
    std::thread worker([&] { result = NuvikRes::unzipFile(zip, false, "pw"); });
    const int fd1 = ::open(targets[0].c_str(), O_RDONLY);
    ASSERT_GE(fd1, 0);
    // An entry is counted when it begins, not when it is complete: a.png is still being written
    // and the text already says 1 of 3.
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(1/3)");
    EXPECT_FALSE(NuvikRes::getUnzIsDone());
    std::string got;
    char buf[4096];
    // read gives 0 once the worker has closed its end, so each loop below stops at the end of an
    // entry and so lets the worker go on to the next one. A read error ends the loop too, and the
    // comparison with big() then fails.
    ssize_t n;
    while ((n = ::read(fd1, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    ::close(fd1);
    EXPECT_EQ(got, big('a'));

    // This open returns only after the worker has finished a.png and begun b.ogg, so the count
    // cannot be read too early.
    const int fd2 = ::open(targets[1].c_str(), O_RDONLY);
    ASSERT_GE(fd2, 0);
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(2/3)");
    got.clear();
    while ((n = ::read(fd2, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    ::close(fd2);
    EXPECT_EQ(got, big('b'));

    // With the third entry begun the counters stand at 3 of 3, which the text already shows as
    // "(done)". Whoever needs complete files has to ask getUnzIsDone instead.
    const int fd3 = ::open(targets[2].c_str(), O_RDONLY);
    ASSERT_GE(fd3, 0);
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(done)");  // the last entry has begun...
    EXPECT_FALSE(NuvikRes::getUnzIsDone());             // ...but is not closed yet
    got.clear();
    while ((n = ::read(fd3, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    ::close(fd3);
    worker.join();
    EXPECT_EQ(got, big('c'));
    EXPECT_TRUE(result);
    EXPECT_TRUE(NuvikRes::getUnzIsDone());
    EXPECT_TRUE(fs::exists(zip));  // deleteAfter false
}

TEST_F(NuvikResUnzipTest, WrongPasswordFailsAndKeepsTheArchive) {
    const std::string zip = makeThreeEntryZip("right");
    // The delete flag is true here to show that it takes effect after a success and not after a
    // failure.
    EXPECT_FALSE(NuvikRes::unzipFile(zip, true, "wrong"));
    EXPECT_FALSE(NuvikRes::getUnzIsDone());
    EXPECT_TRUE(fs::exists(zip));
    // The first entry was counted before its password failed, and the extraction went no further.
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(1/3)");
    EXPECT_FALSE(NuvikRes::unzipFile(zip, true, ""));  // protected entries need the password
}

// An archive without entries counts as a success: the done flag rises and the archive is deleted.
// The text stays "(0/0)", since "(done)" is not shown for a total of zero.
TEST_F(NuvikResUnzipTest, ZeroEntriesSucceedsAtOnce) {
    const std::string zip = writable + "dat.zip";
    writeFile(zip, ZipFixture::build({}));
    EXPECT_TRUE(NuvikRes::unzipFile(zip, true, "pw"));
    EXPECT_TRUE(NuvikRes::getUnzIsDone());
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(0/0)");
    EXPECT_FALSE(fs::exists(zip));
}

TEST_F(NuvikResUnzipTest, NoSeparatorOrBadArchiveFails) {
    // Leftover values are planted to show what a refused call changes. A path without a separator
    // names no folder to extract into, so the call fails before it counts entries: 2 and 7 survive
    // as "(2/7)", while the done flag has already gone from true to false.
    NuvikRes::unzTotal = 7;
    NuvikRes::unzProcessed = 2;
    NuvikRes::unzDone = true;
    EXPECT_FALSE(NuvikRes::unzipFile("dat.zip", false, ""));
    EXPECT_FALSE(NuvikRes::getUnzIsDone());
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(2/7)");

    // An empty file is no archive. It is kept although the delete flag is true.
    writeFile(writable + "dat.zip", "");
    EXPECT_FALSE(NuvikRes::unzipFile(writable + "dat.zip", true, ""));
    EXPECT_TRUE(fs::exists(writable + "dat.zip"));
    EXPECT_FALSE(NuvikRes::unzipFile(writable + "missing.zip", true, ""));
}

TEST_F(NuvikResUnzipTest, TargetThatCannotBeWrittenFails) {
    // A folder where the entry's file should go: the write fails, and so does the extraction,
    // with the entries before it written and the archive kept.
    fs::create_directories(writable + "Resources/taken");
    const std::string zip = writable + "dat.zip";
    // The order carries the test: "first" shows that files written before the failure are not
    // rolled back, and "last" shows that the extraction stops there.
    writeFile(zip, ZipFixture::build({{"Resources/first", "1"}, {"Resources/taken", "2"}, {"Resources/last", "3"}}));
    EXPECT_FALSE(NuvikRes::unzipFile(zip, true, ""));
    EXPECT_FALSE(NuvikRes::getUnzIsDone());
    EXPECT_EQ(readFile(writable + "Resources/first"), "1");
    EXPECT_FALSE(fs::exists(writable + "Resources/last"));  // nothing after the failure
    EXPECT_TRUE(fs::exists(zip));
    // Folder creation blocked by a file of the same name fails as well.
    writeFile(writable + "blocker", "x");
    writeFile(zip, ZipFixture::build({{"blocker/inner.txt", "y"}}));
    EXPECT_FALSE(NuvikRes::unzipFile(zip, true, ""));
}

TEST_F(NuvikResUnzipTest, FolderEntriesAreCreated) {
    const std::string zip = writable + "dat.zip";
    // A name ending in a slash is a folder entry. Nothing lies inside "Resources/empty/", so that
    // folder can only come from its own entry.
    writeFile(zip, ZipFixture::build({{"Resources/", ""}, {"Resources/empty/", ""}, {"Resources/f", "1"}}));
    ASSERT_TRUE(NuvikRes::unzipFile(zip, false, ""));
    EXPECT_TRUE(fs::is_directory(writable + "Resources/empty"));
    EXPECT_EQ(readFile(writable + "Resources/f"), "1");
}

TEST_F(NuvikResUnzipTest, HostileEntriesNeverWriteOutsideTheFolder) {
    // The extraction folder is a level below root, so "../x" would land in root.
    const std::string folder = root + "/data/inner/";
    fs::create_directories(folder);
    struct Case {
        const char* what;
        // An entry whose third field is true is a link, and its second field is then the link's
        // target.
        std::vector<ZipFixture::Entry> entries;
    };
    const std::string outside = root + "/escaped";
    // Some cases put a harmless "ok.txt" first, so that a good entry ahead of a bad one does not
    // make the call succeed. In the backslash case the name is one plain file name to the file
    // system here, so the refusal depends on the extraction treating backslashes as separators.
    const Case cases[] = {
        {"parent", {{"ok.txt", "fine"}, {"../x", "bad"}}},
        {"absolute", {{"ok.txt", "fine"}, {outside, "bad"}}},
        {"nested parent", {{"a/../../x", "bad"}}},
        {"backslash parent", {{"a\\..\\..\\x", "bad"}}},
        {"link then through it", {{"ln", root, true}, {"ln/x", "bad"}}},
        {"link alone", {{"ok.txt", "fine"}, {"ln2", "/etc/passwd", true}}},
    };
    for (const auto& c : cases) {
        const std::string zip = folder + "dat.zip";
        writeFile(zip, ZipFixture::build(c.entries));
        EXPECT_FALSE(NuvikRes::unzipFile(zip, true, "")) << c.what;
        EXPECT_FALSE(NuvikRes::getUnzIsDone()) << c.what;
        EXPECT_TRUE(fs::exists(zip)) << c.what;
        expectOutsideUntouched();
        // fs::exists follows links, and both targets exist (root and /etc/passwd), so a link that
        // had been created would be seen here.
        EXPECT_FALSE(fs::exists(folder + "ln")) << c.what;
        EXPECT_FALSE(fs::exists(folder + "ln2")) << c.what;
    }
    EXPECT_TRUE(eng::Log::contains("would leave the folder"));
}

TEST_F(NuvikResUnzipTest, LinkLeftInTheFolderIsNotFollowed) {
    // A link that is already on disk (left by someone else) must not carry a plain name out.
    const std::string folder = root + "/data/inner/";
    fs::create_directories(folder);
    fs::create_directories(root + "/elsewhere");
    // The name "Resources/x" has no ".." and is not absolute, so nothing in the archive looks
    // wrong. The refusal has to come from looking at the folders on disk.
    fs::create_directory_symlink(root + "/elsewhere", folder + "Resources");
    const std::string zip = folder + "dat.zip";
    writeFile(zip, ZipFixture::build({{"Resources/x", "bad"}}));
    EXPECT_FALSE(NuvikRes::unzipFile(zip, true, ""));
    EXPECT_FALSE(fs::exists(root + "/elsewhere/x"));
}

// A link at the last part of the path is handled differently from a link among its folders: it is
// removed and a regular file takes its place, so the call succeeds.
TEST_F(NuvikResUnzipTest, LinkAtTheTargetIsReplacedNotWrittenThrough) {
    writeFile(root + "/precious.txt", "keep");
    fs::create_directories(writable + "Resources");
    fs::create_symlink(root + "/precious.txt", writable + "Resources/f");
    // The old text has 11 bytes and the new one has 1. Writing without truncating would leave "nld
    // old old".
    writeFile(writable + "Resources/old.txt", "old old old");
    const std::string zip = writable + "dat.zip";
    writeFile(zip, ZipFixture::build({{"Resources/f", "new"}, {"Resources/old.txt", "n"}}));
    ASSERT_TRUE(NuvikRes::unzipFile(zip, true, ""));
    EXPECT_EQ(readFile(root + "/precious.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(writable + "Resources/f"));
    EXPECT_EQ(readFile(writable + "Resources/f"), "new");
    EXPECT_EQ(readFile(writable + "Resources/old.txt"), "n");
}

TEST_F(NuvikResUnzipTest, InfoZipLinkEntryIsFoundAndRefused) {
    const std::string src = root + "/src/";
    writeFile(src + "real.txt", "r");
    fs::create_symlink("/etc/hostname", src + "link");
    const std::string zip = writable + "links.zip";
    ASSERT_TRUE(ZipFixture::infoZip(src, zip, "", "real.txt link", true));
    const auto links = ZipLinkEntries::scan(zip);
    ASSERT_TRUE(links.has_value());
    // Entries are numbered from 0 in the order they were zipped: real.txt is 0 and link is 1.
    EXPECT_EQ(*links, std::vector<int64_t>{1});
    EXPECT_FALSE(NuvikRes::unzipFile(zip, false, ""));
    // The ordinary entry ahead of the link is written before the refusal.
    EXPECT_EQ(readFile(writable + "real.txt"), "r");
    EXPECT_FALSE(fs::exists(writable + "link"));
    // A file that is no archive gives no value instead of an empty list, so "could not be read"
    // stays distinct from "has no links".
    EXPECT_FALSE(ZipLinkEntries::scan(writable + "real.txt").has_value());
}

class NuvikResUnzipResourcesTest : public NuvikResUnzipTest {
  protected:
    // Lays out the two assets that unzipResources reads: the archive with the marker inserted at
    // markerOffset, and the second part of the password. The full password is the build setting
    // followed by that piece, so extraction works only if both are joined in this order.
    void shipArchive(size_t markerOffset) {
        const std::string piece = "fromTheAsset";
        const std::string password = eng::BuildSettings::get("archive.password") + piece;
        const std::string src = root + "/pack/";
        writeFile(src + "Resources/gfx/flag.png", "PNGDATA");
        writeFile(src + "Resources/sfx/touch.ogg", "OGG");
        const std::string made = root + "/made.zip";
        ASSERT_TRUE(ZipFixture::infoZip(src, made, password, "Resources"));
        std::string bytes = readFile(made);
        // insert throws for an offset beyond the end, so the size is checked first. A failed
        // ASSERT leaves this helper only; the calling test goes on.
        ASSERT_GT(bytes.size(), markerOffset);
        // The marker is inserted and overwrites nothing, so cutting out exactly those bytes gives
        // back the original archive.
        bytes.insert(markerOffset, eng::BuildSettings::get("archive.marker"));
        writeFile(assets + "internal/data/nuvik.app", bytes);
        writeFile(assets + "internal/data/log_xs.bdc", piece);
    }

    // Polls for at most 2000 steps of 5 ms, about 10 seconds, and returns the flag as it then
    // stands.
    bool waitDone() {
        for (int i = 0; i < 2000 && !NuvikRes::getUnzIsDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return NuvikRes::getUnzIsDone();
    }
};

TEST_F(NuvikResUnzipResourcesTest, RestoresExtractsAndStoresTheRoot) {
    // The key has to be set first, because the resource root is kept through NuvikUserData, whose
    // first use without a key throws.
    NuvikUserData::init();
    shipArchive(100);
    NuvikRes::unzipResources();
    // The root is already set when the call returns, before the worker has finished.
    EXPECT_EQ(NuvikRes::respath, writable + "Resources/");
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(readFile(writable + "Resources/gfx/flag.png"), "PNGDATA");
    EXPECT_EQ(readFile(writable + "Resources/sfx/touch.ogg"), "OGG");
    EXPECT_FALSE(fs::exists(writable + "dat.zip"));
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), writable + "Resources/");
}

TEST_F(NuvikResUnzipResourcesTest, LongStoredRootStaysShortOneIsReplaced) {
    NuvikUserData::init();
    shipArchive(100);
    NuvikUserData::SaveStringData("resourcespath", "/custom/root/");
    NuvikRes::unzipResources();
    EXPECT_EQ(NuvikRes::respath, "/custom/root/");
    // The first worker has to be finished before the second run, which uses the same dat.zip and
    // the same static counters.
    ASSERT_TRUE(waitDone());

    // Four characters are too short to be taken as a root, while the 13 of "/custom/root/" were
    // accepted. The new root also replaces the stored one.
    NuvikUserData::SaveStringData("resourcespath", "abcd");
    // Without this, waitDone could return at once on the flag left by the first run.
    NuvikRes::unzDone = false;
    shipArchive(100);
    NuvikRes::unzipResources();
    EXPECT_EQ(NuvikRes::respath, writable + "Resources/");
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), writable + "Resources/");
    ASSERT_TRUE(waitDone());
}

TEST_F(NuvikResUnzipResourcesTest, MissingArchiveLeavesEmptyZipAndNeverFinishes) {
    NuvikUserData::init();
    // No archive was shipped, yet an empty dat.zip is still created. The done flag never rises in
    // this case, so the test waits for the log line instead.
    NuvikRes::unzipResources();
    // The worker fails at the opening step, which the zip reader logs.
    for (int i = 0; i < 2000 && !eng::Log::contains("ZipArchive: cannot open"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(eng::Log::contains("ZipArchive: cannot open"));
    EXPECT_TRUE(fs::exists(writable + "dat.zip"));
    EXPECT_EQ(fs::file_size(writable + "dat.zip"), 0u);
    EXPECT_FALSE(NuvikRes::getUnzIsDone());
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(0/0)");
}

}  // namespace

namespace {

class NuvikResUnzipMarkerTest : public ServicesFixture {};

TEST_F(NuvikResUnzipMarkerTest, MarkerBeyondTheSearchWindowIsNotRemoved) {
    NuvikUserData::init();
    // An archive whose marker sits at 25000: the first six bytes go instead, which breaks it.
    std::string zip = ZipFixture::build({{"Resources/big.bin", std::string(30000, 'z')}});
    // ZipFixture::build has to store the 30000 bytes uncompressed for this offset to exist; insert
    // would throw on a shorter string.
    zip.insert(25000, eng::BuildSettings::get("archive.marker"));
    writeFile(assets + "internal/data/nuvik.app", zip);
    writeFile(assets + "internal/data/log_xs.bdc", "");
    // dat.zip is written before the worker starts; the worker's failure shows as the zip
    // reader's log line.
    NuvikRes::unzipResources();
    for (int i = 0; i < 2000 && !eng::Log::contains("ZipArchive: cannot open"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(eng::Log::contains("ZipArchive: cannot open"));
    // The copy lacks its first six bytes and still holds the marker further in.
    EXPECT_EQ(readFile(writable + "dat.zip"), zip.substr(6));
    EXPECT_FALSE(NuvikRes::getUnzIsDone());
    EXPECT_FALSE(fs::exists(writable + "Resources/big.bin"));
}

}  // namespace

// Hostile archives against the extraction: a sentinel tree beside the extraction folder must
// keep every name, mode and time, and the extraction must never create a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TreeSnapshot.h"
#include "ZipFixture.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "services/NuvikRes.h"

namespace fs = std::filesystem;

namespace {

// The unnamed stream is closed at the end of its statement, so the bytes are on disk before the
// next step, which may set the file's mode and times or unpack it.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Neither the walk nor symlink_status() follows a link: a link to a folder is listed but not
// entered, and a dangling one is still found. An error ends the walk and returns what was gathered
// so far, so a missing folder gives an empty list.
std::vector<std::string> linksUnder(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_symlink(it->symlink_status())) out.push_back(it->path().string());
    return out;
}

class ArchiveHostileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/kb-archive-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        box = root / "data" / "inner";
        fs::create_directories(box);
        // The sentinel: files and folders of several modes, with old times, beside the box and
        // one level up from it (where "../x" lands).
        writeFile(root / "sentinel" / "a.txt", "a");
        writeFile(root / "sentinel" / "deep" / "b.txt", "bb");
        writeFile(root / "data" / "beside.txt", "c");
        fs::permissions(root / "sentinel" / "a.txt", fs::perms(0640));
        fs::permissions(root / "sentinel" / "deep", fs::perms(0750));
        // Times are set after all the writes above, because creating a file also renews the time
        // of its folder. With a time this old, even rewriting a file with the same bytes shows up
        // as a change.
        for (const char* p :
             {"sentinel/a.txt", "sentinel/deep/b.txt", "data/beside.txt", "sentinel/deep", "sentinel"}) {
            const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, (root / p).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
        }
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::Files::setWritablePath((root / "data").string());
        NuvikRes::reset();
    }
    void TearDown() override {
        NuvikRes::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
        // The error_code form does not throw, so a folder that cannot be removed does not end the
        // test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root, box;
};

TEST_F(ArchiveHostileTest, NothingOutsideTheFolderChangesAndNoLinkIsMade) {
    struct Case {
        const char* what;
        std::vector<ZipFixture::Entry> entries;
        // Links already on disk inside the box: name -> target.
        std::vector<std::pair<std::string, std::string>> linksBefore;
    };
    const std::string sentinel = (root / "sentinel").string();
    // Paths are relative to data/inner. "a/../../x" enters a, returns to inner, climbs to data and
    // would land at data/x; two climbs, as in "./../../sentinel/a.txt", reach the sentinel. In an
    // entry, a third value of true makes it a link and the second value is then its target.
    const Case cases[] = {
        {"parent", {{"ok.txt", "fine"}, {"../x", "bad"}}, {}},
        {"absolute", {{"ok.txt", "fine"}, {sentinel + "/a.txt", "bad"}}, {}},
        {"nested parent", {{"a/../../x", "bad"}}, {}},
        {"backslash parent", {{"a\\..\\..\\x", "bad"}}, {}},
        {"drive prefix", {{"C:/x", "bad"}, {"C:x", "bad"}}, {}},
        {"dot segments up to the sentinel", {{"./../../sentinel/a.txt", "bad"}}, {}},
        {"folder entry upwards", {{"../escape/", ""}}, {}},
        {"folder entry upwards then a file in it", {{"../escape/", ""}, {"../escape/f.txt", "bad"}}, {}},
        {"link entry then a file through it", {{"ln", sentinel, true}, {"ln/x", "bad"}}, {}},
        {"link entry alone", {{"ok.txt", "fine"}, {"ln2", "/etc/passwd", true}}, {}},
        {"link entry to a relative place", {{"rel", "../../sentinel", true}, {"rel/deep/b.txt", "bad"}}, {}},
        {"dangling link at a file's path", {{"out.txt", "bad"}}, {{"out.txt", sentinel + "/made.txt"}}},
        {"dangling link at a folder's path", {{"sub/f.txt", "bad"}}, {{"sub", sentinel + "/madedir"}}},
        {"link to a folder outside", {{"up/new.txt", "bad"}, {"up/a.txt", "bad"}}, {{"up", sentinel}}},
        {"link to a file outside", {{"file.txt", "bad"}}, {{"file.txt", sentinel + "/a.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Each case gets a fresh box. remove_all deletes a link itself and not its target, so
        // links left by the previous case do not endanger the sentinel.
        fs::remove_all(box, ec);
        fs::create_directories(box);
        for (const auto& [name, target] : c.linksBefore) fs::create_symlink(target, box / name);
        // Taken only after the box is rebuilt, since removing and creating it renews the time of
        // data, which would otherwise count as a change.
        const TreeSnapshot before = TreeSnapshot::take(root, box);
        const fs::path zip = box / "dat.zip";
        writeFile(zip, ZipFixture::build(c.entries));

        const bool extracted = NuvikRes::unzipFile(zip.string(), true, "");
        // A hostile name stops the extraction. A link left at a file's own path may instead be
        // replaced by the entry as a plain file: then the entry's bytes are inside the box.
        if (c.linksBefore.empty()) {
            EXPECT_FALSE(extracted);
            EXPECT_FALSE(NuvikRes::getUnzIsDone());
        } else if (extracted) {
            // Only the last entry is compared. symlink_status looks at the final path component
            // alone, so a file written through a linked folder such as "up" passes here and is
            // caught by the snapshot comparison below.
            const fs::path written = box / c.entries.back().name;
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(written)));
            std::ifstream in(written, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.entries.back().data);
        }

        const TreeSnapshot after = TreeSnapshot::take(root, box);
        EXPECT_TRUE(before.entries == after.entries)
            << "changed outside:" << TreeSnapshot::diff(before, after);
        EXPECT_FALSE(fs::exists(root / "data" / "escape"));
        EXPECT_FALSE(fs::exists(root / "data" / "x"));
        // Links left there may stay or go; no other link may appear.
        for (const std::string& link : linksUnder(root)) {
            // Starts false, so in a case that placed no links beforehand any link found is a
            // failure.
            bool before = false;
            for (const auto& [name, target] : c.linksBefore) before = before || link == (box / name).string();
            EXPECT_TRUE(before) << "a link was created: " << link;
        }
    }
}

// "..name-with-dots..txt" contains two dots twice but has no ".." path segment, so a check that
// refused every name containing ".." would fail here.
TEST_F(ArchiveHostileTest, SoundArchiveStillExtractsBesideTheSentinel) {
    // The same fixture with harmless names: the refusals above are not a broken extraction.
    const TreeSnapshot before = TreeSnapshot::take(root, box);
    const fs::path zip = box / "dat.zip";
    writeFile(zip,
              ZipFixture::build({{"gfx/", ""}, {"gfx/a.png", "png"}, {"..name-with-dots..txt", "dots"}}));
    ASSERT_TRUE(NuvikRes::unzipFile(zip.string(), true, ""));
    std::ifstream a(box / "gfx" / "a.png"), d(box / "..name-with-dots..txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(d), {}), "dots");
    EXPECT_TRUE(before.entries == TreeSnapshot::take(root, box).entries);
    EXPECT_FALSE(fs::exists(zip));
}

}  // namespace

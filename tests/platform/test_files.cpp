/*
 * Checks how paths are resolved, how the asset and writable folders are chosen, and what writes,
 * renames and removals leave on disk. Files keeps its folders as process-wide state, so the
 * fixture resets it before and after each test. The tests set a root or create files in a
 * temporary folder, act through the static calls and then look at the result through the same
 * interface or a directory listing. Failures are judged by their return value and by the number of
 * log lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

using eng::Files;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        Files::reset();
    }
    void TearDown() override {
        Files::reset();
        eng::Log::setEchoToStderr(true);
    }
    TempDir dir;
};

TEST_F(FilesTest, AssetRootDefaultsToAssetsBesideTheBinary) {
    const std::string exeDir = Files::executableDirectory();
    ASSERT_EQ(exeDir.back(), '/');
    // The test binary must be found there, which ties the result to the running program rather
    // than to the current directory.
    EXPECT_TRUE(std::filesystem::exists(exeDir + "test_platform"));
    EXPECT_EQ(Files::assetRoot(), exeDir + "assets/");
    Files::setAssetRoot(dir.path() + "tree");  // separator added
    EXPECT_EQ(Files::assetRoot(), dir.path() + "tree/");
    // An empty root does not mean the current directory: it drops the override and brings the
    // default back.
    Files::setAssetRoot("");
    EXPECT_EQ(Files::assetRoot(), exeDir + "assets/");
}

TEST_F(FilesTest, InstalledBinaryFindsItsTreeUnderShareBeforeAnyBuildTree) {
    namespace fs = std::filesystem;
    const std::string prefix = dir.path() + "prefix/";
    fs::create_directories(prefix + "bin/assets");  // a stray tree beside the binary
    // No installed tree yet: the folder beside the binary.
    EXPECT_EQ(Files::defaultAssetRoot(prefix + "bin"), prefix + "bin/assets/");
    // Once the share folder exists it wins, although bin/assets is still there. It is found from
    // the parent of the binary's folder, so bin, bin/ and games all lead to the same tree.
    fs::create_directories(prefix + "share/kipra-bendera");
    fs::create_directories(prefix + "games");
    for (const std::string& binaryDir : {prefix + "bin", prefix + "bin/", prefix + "games"})
        EXPECT_EQ(Files::defaultAssetRoot(binaryDir), prefix + "share/kipra-bendera/") << binaryDir;
}

TEST_F(FilesTest, WritableFolderFollowsXdgAndEndsWithSeparator) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. After this, old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir.path() + "xdg").c_str(), 1);
    Files::reset();
    EXPECT_EQ(Files::writablePath(), dir.path() + "xdg/kipra-bendera/");
    EXPECT_TRUE(Files::isDirectory(Files::writablePath()));  // created on first use
    // A variable that was unset is unset again, since an empty one is not the same to later code
    // in this process.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    Files::setWritablePath(dir.path() + "data");
    EXPECT_EQ(Files::writablePath(), dir.path() + "data/");
    EXPECT_TRUE(Files::isDirectory(dir.path() + "data"));
}

TEST_F(FilesTest, RelativeReadsResolveUnderTheAssetRoot) {
    Files::setAssetRoot(dir.path());
    // Written by absolute path and read back by relative path, which shows that the relative form
    // is joined to the asset root.
    ASSERT_TRUE(Files::write(dir / "internal/data/log_xs.bdc", "piece"));
    EXPECT_TRUE(Files::exists("internal/data/log_xs.bdc"));
    EXPECT_EQ(Files::readText("internal/data/log_xs.bdc"), "piece");
    EXPECT_EQ(Files::size("internal/data/log_xs.bdc"), 5);
    EXPECT_FALSE(Files::exists("internal/data"));  // a folder is not a file
    EXPECT_TRUE(Files::isDirectory("internal/data"));
    EXPECT_EQ(Files::fullPath("/abs/x"), "/abs/x");
}

TEST_F(FilesTest, WriteReplacesWholeFileAndLeavesNoTemporaries) {
    const std::string target = dir / "a/b/c/file.bin";  // parents are created
    std::string bytes;
    // As 7 and 256 share no factor, all 256 byte values occur, so a text conversion or a stop at a
    // NUL would show.
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(Files::write(target, bytes));
    EXPECT_EQ(Files::readByteString(target), bytes);
    EXPECT_EQ(Files::readBytes(target).size(), bytes.size());
    // If the old length were kept, 299995 old bytes would follow these five.
    ASSERT_TRUE(Files::write(target, std::string("short")));
    EXPECT_EQ(Files::readText(target), "short");
    EXPECT_EQ(listDir(dir / "a/b/c"), std::vector<std::string>{"file.bin"});
}

TEST_F(FilesTest, FailuresGiveSoftDefaultsWithOneLogLine) {
    struct Case {
        const char* name;
        std::function<bool()> soft;
    };
    const std::string missing = dir / "nope.txt";
    ASSERT_TRUE(Files::write(dir / "plain", "x"));
    const Case cases[] = {
        {"read missing", [&] { return Files::readText(missing).empty(); }},
        {"remove missing is false without noise", [&] { return !Files::remove(missing); }},
        {"write under a file", [&] { return !Files::write(dir / "plain/inside.txt", "x"); }},
        {"write to a folder name", [&] { return !Files::write(dir.path(), "x"); }},
        {"folder under a file", [&] { return !Files::createDirectories(dir / "plain/sub"); }},
    };
    // Matched to cases by index.
    const size_t expectedLines[] = {1, 0, 1, 1, 1};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        eng::Log::clear();
        EXPECT_TRUE(cases[i].soft());
        EXPECT_EQ(eng::Log::lines().size(), expectedLines[i]);
    }
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(Files::size(missing), -1);
    EXPECT_FALSE(Files::exists(""));
}

TEST_F(FilesTest, RemoveCreateAndRename) {
    ASSERT_TRUE(Files::createDirectories(dir / "x/y/z"));
    EXPECT_TRUE(Files::createDirectories(dir / "x/y/z"));  // an existing folder is fine
    ASSERT_TRUE(Files::write(dir / "x/f", "1"));
    EXPECT_TRUE(Files::rename(dir / "x/f", dir / "x/y/g"));
    EXPECT_FALSE(Files::exists(dir / "x/f"));
    EXPECT_TRUE(Files::remove(dir / "x/y/g"));
    EXPECT_FALSE(Files::exists(dir / "x/y/g"));
    EXPECT_EQ(Files::directoryOf("/w/dat.zip"), "/w/");
    EXPECT_EQ(Files::directoryOf("dat.zip"), "");
}

}  // namespace

// Launcher options the game cannot run with are refused before it starts: one sentence that
// names the option and what it named, exit status 2. A relative data folder is one folder for
// everything the game keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class StartOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kb-options-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The game run from `cwd` (through the shell, so that relative paths are relative to it).
    static BinaryRun runIn(const std::string& cwd, const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-c", "cd \"$0\" && exec \"$@\"", cwd, buildpaths::gameBinary};
        all.insert(all.end(), args.begin(), args.end());
        return BinaryRun::of("/bin/sh", all);
    }

    std::string root;
};

TEST_F(StartOptionsTest, OptionsTheGameCannotRunWithAreRefusedInOneSentence) {
    const std::string file = root + "/a-file";
    std::ofstream(file) << "not a folder";
    fs::create_directories(root + "/empty");
    // Trees with only some of the folders every asset tree holds.
    for (const char* sub : {"gfx", "sfx", "fonts"}) fs::create_directories(root + "/part3/" + sub);
    fs::create_directories(root + "/part1/gfx");
    fs::create_directories(root + "/part-data/internal/data");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string named;  // the sentence names this
    };
    const Case cases[] = {
        {"unknown setting", {"--set", "catalog.base=http://127.0.0.1:1/"}, "\"catalog.base\""},
        {"assets without the tree", {"--assets", root + "/empty"}, root + "/empty"},
        {"assets that do not exist", {"--assets", root + "/none"}, root + "/none"},
        {"assets with three of the four folders", {"--assets", root + "/part3"}, "no internal/data/"},
        {"assets with pictures only", {"--assets", root + "/part1"}, "no sfx/"},
        {"assets with the data files only", {"--assets", root + "/part-data"}, "no gfx/"},
        {"script that is a folder", {"--script", root + "/empty"}, root + "/empty"},
        {"data folder that is a file", {"--data-dir", file}, file},
        {"data folder that cannot be created", {"--data-dir", file + "/data"}, file + "/data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "-e", "quit"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BinaryRun r = runIn(root, args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.lines.empty()) << "the game started";
        EXPECT_NE(r.err.find(c.args[0]), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // One sentence on one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    EXPECT_TRUE(fs::is_regular_file(file));
}

// An empty folder name would mean the default folder without a word: refused, naming the option.
TEST_F(StartOptionsTest, AnEmptyFolderNameIsRefused) {
    for (const char* option : {"--data-dir", "--assets"}) {
        SCOPED_TRACE(option);
        const BinaryRun r = runIn(root, {"--headless", option, "", "-e", "quit"});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.lines.empty()) << "the game started";
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(option), std::string::npos) << r.err;
        EXPECT_NE(first.find("empty name"), std::string::npos) << r.err;
    }
}

// A relative --data-dir: the store, the key's joined copy and every folder the game makes are
// under the working folder, and nothing appears in the asset tree (here a tree of links to the
// built one, so that a stray folder would show).
TEST_F(StartOptionsTest, ARelativeDataFolderIsOneFolderUnderTheWorkingFolder) {
    const std::string assets = root + "/assets";
    fs::create_directories(assets);
    for (const auto& e : fs::directory_iterator(buildpaths::assetDir))
        fs::create_symlink(e.path(), assets + "/" + e.path().filename().string());
    const std::vector<std::string> before = namesIn(assets);
    fs::create_directories(root + "/work");

    const BinaryRun r =
        runIn(root + "/work", {"--headless", "--assets", assets, "--data-dir", "kept", "--set",
                               "content.base=http://127.0.0.1:1/", "--set",
                               "catalogue.base=http://127.0.0.1:1/", "-e", "wait 3", "-e", "quit"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(root + "/work/kept/settings.sqlite"));
    EXPECT_TRUE(fs::is_regular_file(root + "/work/kept/tbbt.zip"));
    EXPECT_EQ(namesIn(assets), before);
}

}  // namespace

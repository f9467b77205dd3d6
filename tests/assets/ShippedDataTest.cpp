// The built data files of internal/data/ read by the game's own services, from the built tree:
// the store's key comes from the two pieces, the disguised archive unpacks with the build
// settings' password piece and the shipped second piece, and the list of English pictures leads
// the resource helpers to every English picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "app/GlobalVar.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"
#include "services/PictureLanguage.h"

namespace fs = std::filesystem;

namespace {

class ShippedDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kb-shipped-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        writable = std::string(tmpl) + "/";
        eng::Files::setAssetRoot(std::string(buildpaths::assetDir) + "/");
        eng::Files::setWritablePath(writable);
        eng::SettingsStore::setFilePath(writable + "settings.sqlite");
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        NuvikUserData::reset();
        resetRes();
    }

    void TearDown() override {
        // the unpacking worker is detached: let it finish before its folder goes
        for (int i = 0; i < 2000 && NuvikRes::unzTotal > 0 && !NuvikRes::getUnzIsDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        eng::SettingsStore::reset();
        eng::Files::reset();
        NuvikUserData::reset();
        resetRes();
        std::error_code ec;
        fs::remove_all(writable, ec);
    }

    static void resetRes() {
        NuvikRes::respath.clear();
        NuvikRes::unzDone = false;
        NuvikRes::unzTotal = 0;
        NuvikRes::unzProcessed = 0;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string writable;
};

TEST_F(ShippedDataTest, StoreKeyComesFromTheShippedPieces) {
    ASSERT_TRUE(eng::Files::exists("internal/data/aadt.nuvik")) << "build the asset tree first";
    NuvikUserData::init();
    const std::string key = NuvikUserData::_raw;
    ASSERT_EQ(key.size(), 103u);
    EXPECT_NE(key, eng::BuildSettings::get("userdata.fallback_key"));
    for (unsigned char c : key) EXPECT_LT(c, 128u) << "a key byte of 128 or more breaks entries";
    // Values of every length up to the key's read back under it.
    const std::string longest(key.size(), 'x');
    NuvikUserData::SaveStringData("resourcespath", longest);
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), longest);
    NuvikUserData::SaveIntData("FORCE_UNZIP", 17);
    // A later start builds the same key from the same files and finds the entry.
    NuvikUserData::reset();
    NuvikUserData::init();
    EXPECT_EQ(NuvikUserData::_raw, key);
    EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 17);
}

TEST_F(ShippedDataTest, DisguisedArchiveUnpacksIntoTheResourceRoot) {
    ASSERT_TRUE(eng::Files::exists("internal/data/nuvik.app")) << "build the asset tree first";
    NuvikUserData::init();
    NuvikRes::unzipResources();
    EXPECT_EQ(NuvikRes::respath, writable + "Resources/");
    for (int i = 0; i < 2000 && !NuvikRes::getUnzIsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(NuvikRes::getUnzIsDone()) << NuvikRes::getUnzipProgress();
    EXPECT_GT(NuvikRes::unzTotal, 1);
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(done)");
    EXPECT_EQ(readFile(writable + "Resources/internal/prepared.txt"),
              "Kipra Bendera resources, preparation revision 17\n");
    for (const char* dir : {"gfx", "sfx", "fonts", "internal"})
        EXPECT_TRUE(fs::is_directory(writable + "Resources/" + dir)) << dir;
    EXPECT_FALSE(fs::exists(writable + "dat.zip"));
}

// The pictures as the game's resource helpers find them in the built tree, in either language.
class ShippedPicturesTest : public ShippedDataTest {
  protected:
    void SetUp() override {
        ShippedDataTest::SetUp();
        eng::AssetPaths::setRoot(std::string(buildpaths::assetDir) + "/");
        NuvikRes::reset();
    }
    void TearDown() override {
        GlobalVar::language = 0;
        NuvikRes::reset();
        eng::AutoreleasePool::drain();
        eng::TextureCache::reset();
        eng::AssetPaths::reset();
        ShippedDataTest::TearDown();
    }
    // The tree's list of pictures with an English form.
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        std::istringstream text(eng::Files::readText(PictureLanguage::kEnglishList));
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line[0] != '#') out.push_back(line);
        return out;
    }
};

// Every picture the tree lists as having an English form comes from the language folder under
// English and from its own name under Indonesian, with nothing reported missing either way.
TEST_F(ShippedPicturesTest, ListedPicturesLoadFromTheLanguageFolderInEnglishOnly) {
    const std::vector<std::string> names = listed();
    ASSERT_GE(names.size(), 30u);
    for (int language : {1, 0}) {
        GlobalVar::language = language;
        for (const std::string& key : names) {
            // gfx/ pictures are asked for by their name inside the graphics folder, others by path
            const bool plain = key.compare(0, 4, "gfx/") != 0;
            const std::string name = plain ? key : key.substr(4);
            eng::Sprite* s = NuvikRes::createSprite(name, plain);
            ASSERT_NE(s, nullptr) << key;
            EXPECT_EQ(s->file(), language == 1 ? PictureLanguage::languagePath(key, "en") : key) << key;
            EXPECT_GT(s->contentSize().width, 0) << key;
        }
    }
    EXPECT_EQ(eng::Log::lines(), std::vector<std::string>{});
    EXPECT_TRUE(eng::SettingsStore::getBool("assetLoaded", true));
}

}  // namespace

// The built tree's English pictures as the game's resource helpers find them: every picture the
// tree lists as having an English form comes from the language folder under English, and from
// its own name under Indonesian, with nothing reported missing either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVar.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "services/NuvikRes.h"
#include "services/PictureLanguage.h"

namespace {

class ShippedPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kb-shipped-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        writable = std::string(tmpl) + "/";
        eng::Files::setAssetRoot(KB_ASSET_DIR "/");
        eng::AssetPaths::setRoot(KB_ASSET_DIR "/");
        eng::Files::setWritablePath(writable);
        eng::SettingsStore::setFilePath(writable + "settings.sqlite");
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        NuvikRes::reset();
    }
    void TearDown() override {
        GlobalVar::language = 0;
        NuvikRes::reset();
        eng::AutoreleasePool::drain();
        eng::TextureCache::reset();
        eng::SettingsStore::reset();
        eng::AssetPaths::reset();
        eng::Files::reset();
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
    }
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        const std::string text = eng::Files::readText(PictureLanguage::kEnglishList);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (!line.empty() && line[0] != '#') out.push_back(line);
            start = end + 1;
        }
        return out;
    }

    std::string writable;
};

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

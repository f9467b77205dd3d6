/*
 * Checks which file a picture name leads to as the run's language changes. The tests write small
 * PNGs and, where one is needed, a language's list file under a root. They then ask NuvikRes for
 * sprites, buttons or particle textures and compare the path that was loaded. The outcome rests on
 * two globals, NuvikRes::respath and GlobalVar::language, which the fixture sets before each test
 * and some tests change midway. Log lines are counted too, because a missing file or list has to
 * be told once and not per request.
 */
#include "PngFixture.h"
#include "ServicesFixture.h"
#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "engine/core/ImageButton.h"
#include "engine/core/ParticleEmitter.h"
#include "engine/core/Sprite.h"
#include "services/PictureLanguage.h"

namespace {

class PictureLanguageTest : public ServicesFixture {
  protected:
    // The base set-up goes first because R is built on root. Language 1 is the one whose pictures
    // lie in the "en" folder.
    void SetUp() override {
        ServicesFixture::SetUp();
        R = root + "/R/";
        NuvikRes::respath = R;
        GlobalVar::language = 1;
    }
    // The language is a global, so it goes back to 0 here; otherwise a later test in the same
    // process would start in language 1.
    void TearDown() override {
        GlobalVar::language = 0;
        ServicesFixture::TearDown();
    }
    // A failed ASSERT in this helper returns from the helper alone: the test is marked failed but
    // its body runs on.
    void picture(const std::string& rel) { ASSERT_TRUE(writePng(R + rel, 20, 10)); }
    void list(const std::string& lines) { writeFile(R + PictureLanguage::kEnglishList, lines); }
    // Counts log lines that contain the text. A line adds 1 at most, even if the text occurs in it
    // twice.
    static int logged(const std::string& part) {
        int n = 0;
        for (const auto& l : eng::Log::lines()) n += l.find(part) != std::string::npos;
        return n;
    }

    std::string R;
};

TEST_F(PictureLanguageTest, LanguagePathPutsTheFolderUnderTheTopFolder) {
    struct Case {
        const char* key;
        const char* path;
    };
    // The folder goes in after the first slash, so deeper folders stay behind it; a key without a
    // slash gets the folder in front.
    const Case cases[] = {
        {"gfx/ButtonBelajar1.png", "gfx/en/ButtonBelajar1.png"},
        {"internal/PanelGameAd.png", "internal/en/PanelGameAd.png"},
        {"internal/MoreButton/PanelMoreGamesA.png", "internal/en/MoreButton/PanelMoreGamesA.png"},
        {"a.png", "en/a.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureLanguage::languagePath(c.key, "en"), c.path) << c.key;
}

TEST_F(PictureLanguageTest, ListedPicturesComeFromTheLanguageFolderOnlyInEnglish) {
    // Both files exist for every name, so only the rule decides which one is shown.
    for (const char* rel : {"gfx/Words.png", "gfx/en/Words.png", "gfx/NoWords.png", "gfx/en/NoWords.png",
                            "internal/Plate.png", "internal/en/Plate.png", "gfx/de/Words.png", "gfx/de/NoWords.png"})
        picture(rel);
    // The comment line and the CR LF ending are deliberate: a key kept as "Words.png\r" would
    // match no picture, and the first row below would get the plain file.
    list("# pictures with an English form\ngfx/Words.png\r\ninternal/Plate.png\n");
    // German has its own list, with its own pictures
    const int de = Languages::fromCode("de");
    // Above 1 means German is known and is neither of the languages 0 and 1 used in the other
    // rows.
    ASSERT_GT(de, 1);
    writeFile(R + PictureLanguage::listFor(de), "gfx/Words.png\n");
    struct Case {
        int language;
        const char* name;
        // False puts "gfx/" before the name; true takes the name as a path from the root.
        bool plain;
        std::string file;
    };
    const Case cases[] = {
        {1, "Words.png", false, R + "gfx/en/Words.png"},
        {1, "NoWords.png", false, R + "gfx/NoWords.png"},  // not listed: no English form to look for
        {1, "internal/Plate.png", true, R + "internal/en/Plate.png"},
        {0, "Words.png", false, R + "gfx/Words.png"},
        {0, "internal/Plate.png", true, R + "internal/Plate.png"},
        {de, "Words.png", false, R + "gfx/de/Words.png"},
        {de, "NoWords.png", false, R + "gfx/NoWords.png"},
        {de, "internal/Plate.png", true, R + "internal/Plate.png"},  // not on German's list
        {99, "Words.png", false, R + "gfx/Words.png"},  // a language the game does not have
    };
    for (const auto& c : cases) {
        GlobalVar::language = c.language;
        eng::Sprite* s = NuvikRes::createSprite(c.name, c.plain);
        ASSERT_NE(s, nullptr) << c.language << " " << c.name;
        EXPECT_EQ(s->file(), c.file) << c.language << " " << c.name;

        // The same name must give the same file when an existing sprite is filled instead of a new
        // one made.
        eng::Sprite* init = eng::Sprite::create();
        NuvikRes::initSprite(init, c.name, c.plain);
        EXPECT_EQ(init->file(), c.file) << "initSprite " << c.language << " " << c.name;
    }
    // Unlisted names and the unknown language 99 are ordinary cases, so they must not log
    // anything.
    EXPECT_EQ(eng::Log::lines().size(), 0u);
}

TEST_F(PictureLanguageTest, ButtonsAndParticlesFollowTheLanguage) {
    picture("gfx/Words.png");
    picture("gfx/en/Words.png");
    list("gfx/Words.png\n");
    eng::ImageButton* b = NuvikRes::createButton(
        "Words.png", [](eng::Node*) {}, 0, 0);
    ASSERT_NE(b, nullptr);
    // The state images come back as plain nodes, hence the cast before the file can be read.
    for (eng::Node* n : {b->normalImage(), b->pressedImage(), b->disabledImage()}) {
        auto* s = dynamic_cast<eng::Sprite*>(n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->file(), R + "gfx/en/Words.png");
    }
    eng::ParticleEmitter* p = eng::ParticleEmitter::create(4);
    NuvikRes::setParticleTexture(p, "Words.png", false);
    ASSERT_NE(p->texture(), nullptr);
    // This compares pointers, so it relies on the cache giving the same texture for the same path.
    EXPECT_EQ(p->texture(), eng::TextureCache::load(R + "gfx/en/Words.png"));
}

TEST_F(PictureLanguageTest, MissingEnglishPictureFallsBackWithOneLine) {
    picture("gfx/Words.png");
    list("gfx/Words.png\n");
    // A button asks for its picture three times; the miss is told once.
    eng::ImageButton* b = NuvikRes::createButton(
        "Words.png", [](eng::Node*) {}, 0, 0);
    ASSERT_NE(b, nullptr);
    auto* normal = dynamic_cast<eng::Sprite*>(b->normalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->file(), R + "gfx/Words.png");
    EXPECT_NE(NuvikRes::createSprite("Words.png", false), nullptr);
    // Four requests came before this, three from the button and one from the sprite, yet the line
    // may appear once.
    EXPECT_EQ(logged("picture " + R + "gfx/en/Words.png missing, gfx/Words.png shown"), 1);
    EXPECT_EQ(eng::Log::lines().size(), 1u);
    // The Indonesian picture is there, so nothing is reported missing from the tree.
    EXPECT_TRUE(eng::SettingsStore::getBool("assetLoaded", true));
}

// The English file for Words.png exists here, which shows that a file alone is not enough without
// a list naming it.
TEST_F(PictureLanguageTest, MissingListShowsEveryPictureInIndonesianWithOneLine) {
    picture("gfx/Words.png");
    picture("gfx/en/Words.png");
    picture("gfx/Other.png");
    eng::Sprite* a = NuvikRes::createSprite("Words.png", false);
    eng::Sprite* b = NuvikRes::createSprite("Other.png", false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->file(), R + "gfx/Words.png");
    EXPECT_EQ(b->file(), R + "gfx/Other.png");
    EXPECT_EQ(logged("no pictures of language en listed in " + R + PictureLanguage::kEnglishList), 1);
    EXPECT_EQ(eng::Log::lines().size(), 1u);
}

TEST_F(PictureLanguageTest, AnotherRootReadsItsOwnList) {
    const std::string other = root + "/S/";
    // Both roots hold the same pictures, so the list is the sole difference between them.
    for (const std::string& base : {R, other}) {
        ASSERT_TRUE(writePng(base + "gfx/Words.png", 20, 10));
        ASSERT_TRUE(writePng(base + "gfx/en/Words.png", 20, 10));
    }
    list("gfx/Words.png\n");  // only under R
    EXPECT_EQ(NuvikRes::createSprite("Words.png", false)->file(), R + "gfx/en/Words.png");
    // The root changes in mid-run. If the list read for R were still applied, the next sprite
    // would come from the "en" folder under S.
    NuvikRes::respath = other;  // a stored root without a list
    EXPECT_EQ(NuvikRes::createSprite("Words.png", false)->file(), other + "gfx/Words.png");
    EXPECT_EQ(logged("no pictures of language en listed in " + other), 1);
}

}  // namespace

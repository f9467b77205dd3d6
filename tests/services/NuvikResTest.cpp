/*
 * Exercises the static NuvikRes loader against real files: each test writes small pictures, packs,
 * meshes or skeletons below a root folder, calls the loader and checks the resulting object, its
 * file path or the log. NuvikRes::respath, mode and USING_DOUBLE_RESOURCES are shared static state
 * that decides where a name is looked up, so a test sets them before the call it checks. Missing
 * assets are recognised by "HILANG" log lines and by the stored assetLoaded setting. The skeleton
 * tests add a derived fixture with one ready-made hero and also watch the shared preloadPool.
 */
#include <vector>

#include "PngFixture.h"
#include "ServicesFixture.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/ParticleEmitter.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "services/FontConfig.h"
#include "services/ModelNode.h"
#include "services/SkeletonData.h"
#include "services/SkeletonNode.h"

// Lets the SkeletonKeys test call the three name helpers directly, so their string rules are
// checked without any skeleton files on disk.
class NuvikResTestAccess {
  public:
    static std::string key(const std::string& n) { return NuvikRes::skeletonKey(n); }
    static std::string dir(const std::string& n) { return NuvikRes::_setSpineDirIfNotExist(n); }
    static std::string ext(const std::string& n) { return NuvikRes::_removeSpExtensionIfExist(n); }
};

namespace {

// kWhite is the tint of a picture that was left as loaded. kGrey is the tint of the pressed look,
// 166 / 255 or about 65 % brightness in each channel.
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kGrey{166, 166, 166};

// Points NuvikRes at a resource folder below the base fixture's root. The test bodies change the
// loader's mode and double-resource flag but do not set them back, and several of them count on
// the gfx/ lookup of mode 0 without choosing it.
class NuvikResTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Must follow the base SetUp, because root is read here. The trailing slash matters, since
        // both the tests and the expected paths append relative names straight to R.
        R = root + "/R/";
        NuvikRes::respath = R;
    }
    // A picture under the resource root.
    void picture(const std::string& rel, int w = 200, int h = 100) { ASSERT_TRUE(writePng(R + rel, w, h)); }

    std::string R;
};

TEST_F(NuvikResTest, ResourcesPathReadsTheStoreOnlyWhileShort) {
    NuvikUserData::init();
    // Four characters count as short and five as long: "abcd" makes the getter consult the store,
    // "abcde" is returned as it is. A value read from the store is written back to respath, which
    // is why the test shortens respath again before the next lookup.
    NuvikRes::respath = "abcd";
    EXPECT_EQ(NuvikRes::getResourcesPath(), "");  // nothing stored yet
    NuvikUserData::SaveStringData("resourcespath", "/stored/root/");
    NuvikRes::respath = "abcd";
    EXPECT_EQ(NuvikRes::getResourcesPath(), "/stored/root/");
    EXPECT_EQ(NuvikRes::respath, "/stored/root/");
    NuvikRes::respath = "abcde";
    EXPECT_EQ(NuvikRes::getResourcesPath(), "abcde");
}

TEST_F(NuvikResTest, ResourcesPathLongOneNeedsNoKey) {
    // A long root is returned without touching the store, so even an unkeyed store is fine.
    NuvikRes::respath = "abcde";
    EXPECT_NO_THROW(EXPECT_EQ(NuvikRes::getResourcesPath(), "abcde"));
}

TEST_F(NuvikResTest, PicturePathRules) {
    picture("gfx/ButtonBack1.png");
    picture("internal/AdColor.png");
    // A frame of the same name in the frame cache, from a picture of another size.
    picture("frames.png", 64, 32);
    // The cached frame is 16 x 8 while the file of the same name is 200 x 100, so the content size
    // alone tells which source a sprite came from.
    eng::SpriteFrameCache::add(
        "ButtonBack1.png",
        eng::SpriteFrame::create(eng::TextureCache::load(R + "frames.png"), eng::Rect(0, 0, 16, 8)));
    struct Case {
        int mode;
        const char* name;
        bool plain;
        std::string file;  // "" = no sprite, "frame" = the cached frame
    };
    // A plain name is taken relative to the root in each mode listed, even -1. A game name depends
    // on the mode: 0 looks in gfx/, 1 asks the frame cache, and 2 has no source and gives null.
    const Case cases[] = {
        {0, "ButtonBack1.png", false, R + "gfx/ButtonBack1.png"},
        {0, "internal/AdColor.png", true, R + "internal/AdColor.png"},
        {1, "ButtonBack1.png", false, "frame"},
        {1, "internal/AdColor.png", true, R + "internal/AdColor.png"},
        {2, "ButtonBack1.png", false, ""},
        {2, "internal/AdColor.png", true, R + "internal/AdColor.png"},
        {-1, "internal/AdColor.png", true, R + "internal/AdColor.png"},
    };
    // The case label is streamed into each check, since all rows share the same lines and a
    // failure would otherwise not show its row.
    for (const auto& c : cases) {
        NuvikRes::mode = c.mode;
        eng::Sprite* s = NuvikRes::createSprite(c.name, c.plain);
        const std::string what = std::to_string(c.mode) + " " + c.name;
        if (c.file.empty()) {
            EXPECT_EQ(s, nullptr) << what;
        } else if (c.file == "frame") {
            ASSERT_NE(s, nullptr) << what;
            EXPECT_EQ(s->contentSize(), eng::Size(16, 8)) << what;
        } else {
            ASSERT_NE(s, nullptr) << what;
            EXPECT_EQ(s->file(), c.file) << what;
        }
    }
    // The null sprite of mode 2 counts as "no source" and not as a missing file, so it must leave
    // no report either.
    EXPECT_FALSE(eng::Log::contains("HILANG"));
}

TEST_F(NuvikResTest, FrameModeMakesNoExistenceCheck) {
    NuvikRes::mode = 1;
    // Mode 0 reports a missing file, but a name unknown to the frame cache only gives null.
    // Callers in mode 1 have to test the result themselves, as the log won't point to the name.
    EXPECT_EQ(NuvikRes::createSprite("nowhere.png", false), nullptr);
    EXPECT_FALSE(eng::Log::contains("HILANG"));
}

TEST_F(NuvikResTest, DoubleResourcesWithoutHostUseTheHdFolder) {
    // No host answers: the capability code is 0, which is not 1.
    picture("hd_res/gfx/a.png");
    picture("hd_res/internal/b.png");
    // The pictures exist only below hd_res/, so a lookup that ignored the flag would find nothing.
    // The extra folder goes in front of the whole relative path, for game names (hd_res/gfx/a.png)
    // and plain names (hd_res/internal/b.png) alike.
    NuvikRes::USING_DOUBLE_RESOURCES = true;
    eng::Sprite* a = NuvikRes::createSprite("a.png", false);
    eng::Sprite* b = NuvikRes::createSprite("internal/b.png", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->file(), R + "hd_res/gfx/a.png");
    EXPECT_EQ(b->file(), R + "hd_res/internal/b.png");
}

TEST_F(NuvikResTest, MissingPictureIsReportedAndGivesNothing) {
    eng::EventStream::clearRecorded();
    EXPECT_EQ(NuvikRes::createSprite("Gone.png", false), nullptr);
    EXPECT_TRUE(eng::Log::contains("HILANG " + R + "gfx/Gone.png"));
    // The default passed here is true, so a result of false proves that the value was really
    // stored. The same change must also show up as the last "setting" event.
    EXPECT_FALSE(eng::SettingsStore::getBool("assetLoaded", true));
    const auto settings = eng::EventStream::recorded("setting");
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back()["key"], "assetLoaded");
    EXPECT_EQ(settings.back()["value"], false);

    // The sprite call above has already logged the very line that is counted below, so the log has
    // to start empty for the count of three to hold.
    eng::Log::clear();
    eng::ImageButton* button = NuvikRes::createButton(
        "Gone.png", [](eng::Node*) {}, 0, 0);
    // A button is still created when its picture is missing; only its three image slots stay null.
    // Code that reaches into those images must check them first.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->normalImage(), nullptr);
    EXPECT_EQ(button->pressedImage(), nullptr);
    EXPECT_EQ(button->disabledImage(), nullptr);
    int reports = 0;
    // The comparison yields 0 or 1 and binds tighter than +=, so each line that matches in full
    // adds one.
    for (const auto& line : eng::Log::lines()) reports += line == "HILANG " + R + "gfx/Gone.png";
    EXPECT_EQ(reports, 3);  // each of the three pictures is reported
}

TEST_F(NuvikResTest, ButtonPositionTable) {
    struct Case {
        int align;
        float x, y;
    };
    // The pressed picture is drawn at 0.9 of its size, which leaves a tenth free: 20 of 200 across
    // and 10 of 100 up. The align value says how that slack is split: 0 centres with half of each
    // (10, 5), 2 takes all of both (20, 10), 6 takes none (0, 0). The value -1 falls back to the
    // same place as 8.
    const Case cases[] = {{0, 10, 5}, {1, 10, 10}, {2, 20, 10}, {3, 20, 5}, {4, 20, 0},
                          {5, 10, 0}, {6, 0, 0},   {7, 0, 5},   {8, 0, 10}, {-1, 0, 10}};
    for (const auto& c : cases) {
        const eng::Vec2 p = NuvikRes::getButtonPosition(eng::Size(200, 100), c.align);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.align;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.align;
    }
    picture("gfx/b.png", 200, 100);
    eng::Sprite* s = NuvikRes::createSprite("b.png", false);
    s->setScale(0.5f);  // the unscaled size counts
    // At half scale the sprite shows 100 wide, which would give 10; the expected 20 is a tenth of
    // the unscaled 200.
    EXPECT_NEAR(NuvikRes::getButtonPosition(s, 2).x, 20, 1e-3);
}

TEST_F(NuvikResTest, BasenameIsTheFolderPart) {
    // The cut is made at the last separator, whether slash or backslash, and drops it. A name
    // without a separator comes back whole, and a trailing slash merely disappears, so
    // "/w/Resources/" keeps its last folder.
    EXPECT_EQ(NuvikRes::basename("internal/data/dat.zip"), "internal/data");
    EXPECT_EQ(NuvikRes::basename("dat.zip"), "dat.zip");
    EXPECT_EQ(NuvikRes::basename("a\\b"), "a");
    EXPECT_EQ(NuvikRes::basename("/w/Resources/"), "/w/Resources");
    EXPECT_EQ(NuvikRes::basename("a/b\\c/d"), "a/b\\c");
}

TEST_F(NuvikResTest, ButtonPressedLookIsGreyShrunkAndPlaced) {
    picture("gfx/Play.png", 200, 100);
    int pressed = 0;
    // With a single name all three pictures come from one file and differ only in look: pressed is
    // grey, shrunk to 0.9 and shifted by (10, 5) to stay centred, while disabled is grey at full
    // size.
    eng::ImageButton* b = NuvikRes::createButton(
        "Play.png", [&](eng::Node*) { ++pressed; }, 0, 0);
    auto* normal = b->normalImage();
    auto* down = b->pressedImage();
    auto* off = b->disabledImage();
    ASSERT_TRUE(normal && down && off);
    EXPECT_EQ(normal->color(), kWhite);
    EXPECT_FLOAT_EQ(normal->scaleX(), 1.f);
    EXPECT_EQ(down->color(), kGrey);
    EXPECT_FLOAT_EQ(down->scaleX(), 0.9f);
    EXPECT_NEAR(down->position().x, 10, 1e-3);
    EXPECT_NEAR(down->position().y, 5, 1e-3);
    EXPECT_EQ(off->color(), kGrey);
    EXPECT_FLOAT_EQ(off->scaleX(), 1.f);
    EXPECT_EQ(b->contentSize(), eng::Size(200, 100));
    b->activate();
    EXPECT_EQ(pressed, 1);
    // The three pictures share one texture.
    EXPECT_EQ(static_cast<eng::Sprite*>(normal)->texture(), static_cast<eng::Sprite*>(down)->texture());
    // The count covers the whole cache, so it also relies on the cache being empty when the test
    // begins.
    EXPECT_EQ(eng::TextureCache::count(), 1);
}

TEST_F(NuvikResTest, ButtonVariants) {
    picture("gfx/A.png", 100, 40);
    picture("gfx/B.png", 90, 30);
    picture("gfx/C.png", 80, 20);
    // Three names: as loaded.
    eng::ImageButton* three = NuvikRes::createButton("A.png", "B.png", "C.png", nullptr, 3, 0);
    for (auto* n : {three->normalImage(), three->pressedImage(), three->disabledImage()}) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->color(), kWhite);
        EXPECT_FLOAT_EQ(n->scaleX(), 1.f);
        EXPECT_EQ(n->position(), eng::Vec2(0, 0));
    }
    EXPECT_EQ(static_cast<eng::Sprite*>(three->pressedImage())->file(), R + "gfx/B.png");
    EXPECT_EQ(static_cast<eng::Sprite*>(three->disabledImage())->file(), R + "gfx/C.png");

    // dimNormal: the normal picture takes the pressed look, the others stay as loaded.
    eng::ImageButton* dim = NuvikRes::createButton("A.png", "C.png", nullptr, 6, 0, true);
    EXPECT_EQ(dim->normalImage()->color(), kGrey);
    EXPECT_FLOAT_EQ(dim->normalImage()->scaleX(), 0.9f);
    EXPECT_EQ(dim->pressedImage()->color(), kWhite);
    EXPECT_EQ(dim->disabledImage()->color(), kWhite);
    EXPECT_EQ(static_cast<eng::Sprite*>(dim->disabledImage())->file(), R + "gfx/C.png");

    // The five-argument initButton leaves the disabled picture as loaded.
    auto* item = eng::ImageButton::create(nullptr);
    // Align 2 moves the pressed picture by the full tenth of a 100 x 40 picture, which is (10, 4).
    NuvikRes::initButton(item, "A.png", nullptr, 2, 0);
    EXPECT_EQ(item->pressedImage()->color(), kGrey);
    EXPECT_NEAR(item->pressedImage()->position().x, 10, 1e-3);
    EXPECT_NEAR(item->pressedImage()->position().y, 4, 1e-3);
    EXPECT_EQ(item->disabledImage()->color(), kWhite);

    // The callback-less form answers presses with nothing, and any non-zero plainPath is plain.
    picture("internal/P.png", 10, 10);
    // The 7 is the plainPath argument. The file lies outside gfx/, so a non-null normal image
    // shows that the name was taken as plain.
    eng::ImageButton* quiet = NuvikRes::createButton("internal/P.png", 0, 7);
    ASSERT_NE(quiet->normalImage(), nullptr);
    EXPECT_NO_THROW(quiet->activate());
}

TEST_F(NuvikResTest, InitSpriteMakesNoCheck) {
    picture("gfx/x.png", 30, 20);
    eng::Sprite* s = eng::Sprite::create();
    // Unlike createSprite, initSprite works on a sprite that may already show something. When no
    // picture can be found it keeps the old one and logs nothing, so a caller can't tell failure
    // from success by the log.
    NuvikRes::initSprite(s, "x.png", false);
    EXPECT_EQ(s->file(), R + "gfx/x.png");
    NuvikRes::initSprite(s, "missing.png", false);
    EXPECT_EQ(s->file(), R + "gfx/x.png");  // unchanged
    EXPECT_FALSE(eng::Log::contains("HILANG"));
    picture("y.png", 5, 5);
    NuvikRes::mode = 2;
    NuvikRes::initSprite(s, "x.png", false);  // other modes: no source for a game name
    EXPECT_EQ(s->file(), R + "gfx/x.png");
    NuvikRes::initSprite(s, "y.png", true);
    EXPECT_EQ(s->file(), R + "y.png");
}

TEST_F(NuvikResTest, FrameWithAdditionalRect) {
    picture("sheet.png", 64, 64);
    // In mode 0 the name is a file below the root, without gfx/, and the rectangle is used
    // directly in picture coordinates.
    eng::SpriteFrame* f0 = NuvikRes::getSpriteFrameWithAdditionalRect("sheet.png", eng::Rect(4, 8, 10, 12));
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(f0->rect(), eng::Rect(4, 8, 10, 12));
    EXPECT_EQ(f0->texture()->width(), 64);

    NuvikRes::mode = 1;
    eng::SpriteFrameCache::add("cell", eng::SpriteFrame::create(eng::TextureCache::load(R + "sheet.png"),
                                                                eng::Rect(32, 16, 32, 32)));
    // In mode 1 the rectangle is relative to the cached frame: its origin is added to the frame's,
    // 32 + 2 = 34 and 16 + 3 = 19, while its size 5 x 6 replaces the frame's 32 x 32.
    eng::SpriteFrame* f1 = NuvikRes::getSpriteFrameWithAdditionalRect("cell", eng::Rect(2, 3, 5, 6));
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->rect(), eng::Rect(34, 19, 5, 6));
    EXPECT_EQ(NuvikRes::getSpriteFrameWithAdditionalRect("nocell", eng::Rect()), nullptr);
    NuvikRes::mode = 2;
    EXPECT_EQ(NuvikRes::getSpriteFrameWithAdditionalRect("sheet.png", eng::Rect(0, 0, 1, 1)), nullptr);
}

TEST_F(NuvikResTest, LabelFontsLieUnderTheRoot) {
    // Font names get the root in front of them in each of the three creators, even a system font
    // name such as "Arial".
    eng::Label* a = NuvikRes::createLabelTTF("Halo", "fonts/Dimbo.ttf", 40);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fontFile(), R + "fonts/Dimbo.ttf");
    EXPECT_EQ(a->text(), "Halo");
    EXPECT_FLOAT_EQ(a->fontSize(), 40);
    FontConfig config{"fonts/Dimbo.ttf", 30, 3, {1, 2, 3, 255}};
    eng::Label* b = NuvikRes::createLabelTTF(config, "Hai", eng::HAlign::Center, 300);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->fontFile(), R + "fonts/Dimbo.ttf");
    EXPECT_FLOAT_EQ(b->outlineWidth(), 3);
    EXPECT_EQ(b->hAlign(), eng::HAlign::Center);
    eng::Label* c = NuvikRes::createLabelSystemFont("x", "Arial", 20);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fontFile(), R + "Arial");
}

// Labels with a box shrink an overflowing text down to 60 % of their size; a label without one
// keeps its size whatever its text.
TEST_F(NuvikResTest, BoxedLabelsShrinkToFitTheirBox) {
    const std::string longText = "Manakah bendera negara Republik Demokratik Kongo?";
    // Here minimum is the smallest font size that shrinking may reach, and 0 marks a label that
    // must not shrink at all.
    struct Case {
        const char* what;
        eng::Label* label;
        float minimum;
    };
    FontConfig config{"fonts/Dimbo.ttf", 30, 0, {0, 0, 0, 255}};
    // The minimums are 60 % of the requested sizes: 35 gives 21, 20 gives 12 and 30 gives 18. The
    // font record row passes only a line width of 120, and that is enough to switch shrinking on.
    const std::vector<Case> cases = {
        {"box", NuvikRes::createLabelTTF(longText, "fonts/Dimbo.ttf", 35, {400, 60}), 21},
        {"system font with a box", NuvikRes::createLabelSystemFont(longText, "Arial", 20, {300, 30}), 12},
        {"line width of a font record",
         NuvikRes::createLabelTTF(config, "Grenadines", eng::HAlign::Left, 120), 18},
        {"no box", NuvikRes::createLabelTTF(longText, "fonts/Dimbo.ttf", 35), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.label, nullptr);
        EXPECT_FLOAT_EQ(c.label->shrinkMinFontSize(), c.minimum);
        if (c.minimum > 0) {
            // Both halves matter: the text must have become smaller, and the reduced text must
            // really fit, so the sample texts have to fit at or above their minimum size.
            EXPECT_LT(c.label->shownFontSize(), c.label->fontSize());
            EXPECT_FALSE(c.label->overflowsBox());
        } else {
            EXPECT_FLOAT_EQ(c.label->shownFontSize(), c.label->fontSize());
        }
    }
}

// The two entries spell their keys differently, frame / rotated and textureRect / textureRotated,
// so one list covers both spellings that the reader has to accept.
const char* kPackList = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>ButtonPlay.png</key>
    <dict>
      <key>frame</key><string>{{2,4},{30,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
    </dict>
    <key>Star.png</key>
    <dict>
      <key>textureRect</key><string>{{40,0},{10,16}}</string>
      <key>textureRotated</key><true/>
    </dict>
  </dict>
  <key>metadata</key>
  <dict><key>format</key><integer>2</integer></dict>
</dict>
</plist>
)";

TEST_F(NuvikResTest, TexturePackLoadsOnceAndUnloads) {
    NuvikRes::mode = 1;
    writeFile(R + "tpack/ui.plist", kPackList);
    picture("tpack/ui.png", 64, 64);
    NuvikRes::loadTexturePack("ui");
    EXPECT_EQ(TexturePackReader::frameNames(R + "tpack/ui.plist"),
              (std::vector<std::string>{"ButtonPlay.png", "Star.png"}));
    eng::Sprite* play = NuvikRes::createSprite("ButtonPlay.png", false);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->contentSize(), eng::Size(30, 20));
    // Star.png is listed as 10 x 16 and rotated, so the area it takes up in the sheet has its
    // sides swapped: 16 x 10 at (40, 0).
    EXPECT_EQ(eng::SpriteFrameCache::find("Star.png")->rect(), eng::Rect(40, 0, 16, 10));
    eng::SpriteFrame* before = eng::SpriteFrameCache::find("ButtonPlay.png");
    NuvikRes::loadTexturePack("ui");  // a second load changes nothing
    // Comparing pointers shows that the cached frame object was kept; sprites or callers holding
    // it are not left with a replaced one.
    EXPECT_EQ(eng::SpriteFrameCache::find("ButtonPlay.png"), before);
    NuvikRes::unloadTexturePack("ui");
    EXPECT_EQ(eng::SpriteFrameCache::find("ButtonPlay.png"), nullptr);
    EXPECT_EQ(eng::SpriteFrameCache::find("Star.png"), nullptr);
    EXPECT_FALSE(eng::Log::contains("HILANG"));
}

TEST_F(NuvikResTest, TexturePackMissingOrBrokenOrWrongMode) {
    NuvikRes::mode = 1;
    NuvikRes::loadTexturePack("absent");
    EXPECT_TRUE(eng::Log::contains("HILANG " + R + "tpack/absent"));
    // The log line checked above would also be found inside a longer one ending in .plist, so this
    // second check pins down that the report names the pack without its extension.
    EXPECT_FALSE(eng::Log::contains("HILANG " + R + "tpack/absent.plist"));
    EXPECT_FALSE(eng::SettingsStore::getBool("assetLoaded", true));
    EXPECT_FALSE(TexturePackReader::isLoaded(R + "tpack/absent.plist"));

    // This list is well-formed XML, but its rectangle can't be parsed. The pack must then add no
    // frames and must not count as loaded.
    writeFile(R + "tpack/bad.plist",
              "<plist><dict><key>frames</key><dict><key>x</key><dict>"
              "<key>frame</key><string>nonsense</string></dict></dict></dict></plist>");
    picture("tpack/bad.png", 8, 8);
    NuvikRes::loadTexturePack("bad");
    EXPECT_FALSE(TexturePackReader::isLoaded(R + "tpack/bad.plist"));
    EXPECT_EQ(eng::SpriteFrameCache::find("x"), nullptr);
    // The same name now holds cut-off XML. Since the failed pack was not remembered as loaded,
    // this second attempt really reads the new content.
    writeFile(R + "tpack/bad.plist", "<plist><dict>");
    NuvikRes::loadTexturePack("bad");
    EXPECT_FALSE(TexturePackReader::isLoaded(R + "tpack/bad.plist"));

    // Both pack files are valid here, so the missing frame is due to mode 0 alone, in which
    // loadTexturePack adds nothing to the cache.
    NuvikRes::mode = 0;
    writeFile(R + "tpack/ui.plist", kPackList);
    picture("tpack/ui.png", 64, 64);
    NuvikRes::loadTexturePack("ui");
    EXPECT_EQ(eng::SpriteFrameCache::find("ButtonPlay.png"), nullptr);
}

TEST_F(NuvikResTest, ModelsAndMeshes) {
    // Each "o" line starts a mesh, but vertices are numbered across the whole file and from 1.
    // Face 1/1 3/1 2/1 becomes {0, 2, 1}: one is subtracted and the part after the slash plays no
    // role in the triangle. The four-cornered face turns into two triangles.
    writeFile(R + "models/box.obj",
              "# two parts\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\no front\nf 1 2 3 4\no back\nf 1/1 3/1 2/1\n");
    picture("models/wood.png", 16, 16);
    picture("models/iron.png", 8, 8);
    ModelNode* model = NuvikRes::createSprite3D("models/box.obj", false);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->meshCount(), 2);
    EXPECT_EQ(model->meshByName("front")->triangles().size(), 2u);  // a quad, fanned
    EXPECT_EQ(model->meshByName("back")->triangles()[0], (std::array<int, 3>{0, 2, 1}));
    // The model-wide call reaches both meshes. The mesh call after it replaces one texture and
    // must leave the other at width 16.
    NuvikRes::setSprite3DTexture(model, "models/wood.png");
    EXPECT_EQ(model->mesh(0)->texture()->width(), 16);
    EXPECT_EQ(model->mesh(1)->texture()->width(), 16);
    NuvikRes::setMeshTexture(model->meshByName("back"), "models/iron.png");
    EXPECT_EQ(model->mesh(1)->texture()->width(), 8);
    EXPECT_EQ(model->mesh(0)->texture()->width(), 16);

    EXPECT_EQ(NuvikRes::createSprite3D("models/none.obj", false), nullptr);
    EXPECT_TRUE(eng::Log::contains("HILANG " + R + "models/none.obj"));

    NuvikRes::USING_DOUBLE_RESOURCES = true;
    // The triangle exists only below hd_res/ and the box only outside it, so each successful load
    // shows which folder was used.
    writeFile(R + "hd_res/models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ModelNode* tri = NuvikRes::createSprite3D("models/tri.obj", false);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->file(), R + "hd_res/models/tri.obj");
    EXPECT_NE(NuvikRes::createSprite3D("models/box.obj", true), nullptr);  // the folder left out
    NuvikRes::initSprite3D(tri, "models/tri.obj", true);
    EXPECT_EQ(tri->meshCount(), 1);
}

TEST_F(NuvikResTest, ParticleTextures) {
    picture("gfx/spark.png", 12, 12);
    picture("internal/dot.png", 6, 6);
    // The widths 12 and 6 identify the texture, as the emitter is asked for nothing but its
    // texture.
    eng::ParticleEmitter* p = eng::ParticleEmitter::create(10);
    NuvikRes::setParticleTexture(p, "spark.png", false);
    ASSERT_NE(p->texture(), nullptr);
    EXPECT_EQ(p->texture()->width(), 12);
    NuvikRes::setParticleTexture(p, "internal/dot.png", true);
    EXPECT_EQ(p->texture()->width(), 6);
    NuvikRes::mode = 2;
    NuvikRes::setParticleTexture(p, "spark.png", false);
    EXPECT_EQ(p->texture()->width(), 6);  // other modes leave it
}

// --- skeletons

TEST_F(NuvikResTest, SkeletonKeys) {
    // All five spellings must meet in one key, or a skeleton preloaded under one spelling would
    // not be found under another. The key drops the extension and puts spine/ in front unless it
    // is already there.
    for (const char* n : {"hero", "hero.json", "spine/hero", "spine/hero.atlas", "spine/hero.json"})
        EXPECT_EQ(NuvikResTestAccess::key(n), "spine/hero") << n;
    EXPECT_EQ(NuvikResTestAccess::dir("spine"), "spine/spine");  // shorter than "spine/"
    EXPECT_EQ(NuvikResTestAccess::dir("spine/"), "spine/");
    EXPECT_EQ(NuvikResTestAccess::dir("Spine/x"), "spine/Spine/x");
    EXPECT_EQ(NuvikResTestAccess::ext(".json"), ".json");  // not longer than five
    EXPECT_EQ(NuvikResTestAccess::ext("a.json"), "a");
    EXPECT_EQ(NuvikResTestAccess::ext(".atlas"), ".atlas");  // not longer than six
    EXPECT_EQ(NuvikResTestAccess::ext("a.atlas"), "a");
    // Only one extension is removed, the last one, so a name with two keeps the first.
    EXPECT_EQ(NuvikResTestAccess::ext("a.json.atlas"), "a.json");
    EXPECT_EQ(NuvikResTestAccess::ext("a.png"), "a.png");
}

// Two regions share a 64 x 64 page: body is 20 x 40 at the origin and head is 16 x 16 right beside
// it. The sizes are used in the scale calculations of the node test.
const char* kHeroAtlas = R"(
hero.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1
head
  rotate: false
  xy: 20, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
)";

// The chain root, torso, neck makes child positions depend on their parents, and the 90 degree
// turn of the neck shows whether offsets are rotated. The hat slot has no attachment. Body is
// given as 40 x 80, twice its region, so at a load scale of 0.5 it is drawn at exactly scale 1.
const char* kHeroJson = R"({
  "skeleton": {"width": 100, "height": 200},
  "bones": [
    {"name": "root"},
    {"name": "torso", "parent": "root", "x": 10, "y": 20, "length": 50},
    {"name": "neck", "parent": "torso", "y": 60, "rotation": 90}
  ],
  "slots": [
    {"name": "body", "bone": "torso", "attachment": "body"},
    {"name": "head", "bone": "neck", "attachment": "head"},
    {"name": "hat", "bone": "neck"}
  ],
  "skins": {"default": {
    "body": {"body": {"width": 40, "height": 80}},
    "head": {"head": {"x": 8, "width": 16, "height": 16}}
  }}
})";

// Adds the three hero files that a skeleton needs: bones and slots, atlas and page picture. The
// base SetUp has to run first, because R is empty until then.
class NuvikResSkeletonTest : public NuvikResTest {
  protected:
    void SetUp() override {
        NuvikResTest::SetUp();
        writeFile(R + "spine/hero.atlas", kHeroAtlas);
        writeFile(R + "spine/hero.json", kHeroJson);
        picture("spine/hero.png", 64, 64);
    }
};

TEST_F(NuvikResSkeletonTest, PoolKeepsEntriesInOrderAndUnloadsByKey) {
    // Preloading the same name twice does not reuse the first entry, whatever the scale; it
    // appends another. Lookups return the earliest match, so second is only reachable by name once
    // first has been unloaded.
    SkeletonData* first = NuvikRes::preloadSkeletonData("hero", 1.f);
    SkeletonData* second = NuvikRes::preloadSkeletonData("hero", 2.f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(NuvikRes::preloadPool.size(), 2u);
    EXPECT_EQ(NuvikRes::preloadPool[0].name, "spine/hero");
    EXPECT_EQ(NuvikRes::getPreloadedSkeletonDataByName("hero.json"), first);
    EXPECT_EQ(NuvikRes::getPreloadedSkeletonDataByName("spine/hero"), first);
    EXPECT_EQ(NuvikRes::getPreloadedSkeletonDataByName("villain"), nullptr);

    // Lookup and unload treat names differently: lookup strips the extension, unload only adds the
    // folder. Unloading has to be done with the bare name.
    NuvikRes::unloadSkeletonDataByName("hero.json");  // key spine/hero.json: no entry
    EXPECT_EQ(NuvikRes::preloadPool.size(), 2u);
    NuvikRes::unloadSkeletonDataByName("hero");
    ASSERT_EQ(NuvikRes::preloadPool.size(), 1u);
    EXPECT_EQ(NuvikRes::getPreloadedSkeletonDataByName("hero"), second);

    NuvikRes::unloadSkeletonData(first);  // gone already: nothing happens
    EXPECT_EQ(NuvikRes::preloadPool.size(), 1u);
    NuvikRes::unloadSkeletonData(second);
    EXPECT_TRUE(NuvikRes::preloadPool.empty());
}

TEST_F(NuvikResSkeletonTest, ScaleAppliesToPositionsAndSizes) {
    // The atlas name comes without a folder and is still found in spine/, while the skeleton name
    // already has it and doesn't get it twice.
    SkeletonData* data = NuvikRes::preloadSkeletonData("spine/hero.json", "hero.atlas", 0.5f);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->bones.size(), 3u);
    EXPECT_FLOAT_EQ(data->bones[1].x, 5);
    EXPECT_FLOAT_EQ(data->bones[1].y, 10);
    EXPECT_FLOAT_EQ(data->bones[1].length, 25);
    EXPECT_FLOAT_EQ(data->bones[2].rotation, 90);  // angles are not scaled
    EXPECT_FLOAT_EQ(data->width, 50);
    const SkeletonData::Attachment* body = data->findAttachment("body", "body");
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->width, 20);
    ASSERT_NE(body->region, nullptr);
    // The region rectangle stays in picture pixels; only the drawn size of the attachment is
    // scaled, from 40 to 20.
    EXPECT_EQ(body->region->rect, eng::Rect(0, 0, 20, 40));
    NuvikRes::unloadAllSkeletonData();
    EXPECT_TRUE(NuvikRes::preloadPool.empty());
}

TEST_F(NuvikResSkeletonTest, NodeWithoutPreloadReadsFilesAtItsScale) {
    // With this third argument the atlas name follows the data name, so spine/hero.atlas is read.
    SkeletonNode* node = NuvikRes::createSkeletonByDataName("hero", 0.5f, "samadenganjson");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(eng::Log::contains("Info : NuvikRes::createSkeletonByDataName : " + R +
                                   "spine/hero created without preload"));
    ASSERT_NE(node->data(), nullptr);
    // Data read for a single node belongs to that node, unlike pooled data, which a node only
    // borrows.
    EXPECT_TRUE(node->ownsData());
    EXPECT_FLOAT_EQ(node->data()->bones[1].x, 5);
    // Setup pose: two pictures (the hat slot shows nothing). The body sits on the torso bone
    // at (5, 10), drawn 20 x 40 from a 20 x 40 region: scale 1.
    ASSERT_EQ(node->parts().size(), 2u);
    eng::Node* body = node->parts()[0];
    EXPECT_NEAR(body->position().x, 5, 1e-4);
    EXPECT_NEAR(body->position().y, 10, 1e-4);
    EXPECT_NEAR(body->scaleX(), 1, 1e-4);
    EXPECT_NEAR(body->scaleY(), 1, 1e-4);
    // The head: neck at torso + (0, 30), turned 90 degrees, so its x offset of 4 points up.
    eng::Node* head = node->parts()[1];
    EXPECT_NEAR(head->position().x, 5, 1e-3);
    EXPECT_NEAR(head->position().y, 10 + 30 + 4, 1e-3);
    // The sign flips because the skeleton file counts angles counter-clockwise, while node
    // rotation runs clockwise.
    EXPECT_NEAR(head->rotation(), -90, 1e-3);
    // The head is 16 wide in the file, 8 after the load scale, and is drawn from a region 16 wide:
    // 8 / 16 = 0.5.
    EXPECT_NEAR(head->scaleX(), 0.5, 1e-4);
}

TEST_F(NuvikResSkeletonTest, NodeFromThePoolBorrowsAndLogsNothing) {
    SkeletonData* pooled = NuvikRes::preloadSkeletonData("hero", 1.f);
    eng::Log::clear();
    // The requested 0.5 has no effect, because a pool entry wins over reading the files; the torso
    // stays at x = 10 and not 5.
    SkeletonNode* node = NuvikRes::createSkeletonByDataName("hero", 0.5f, "samadenganjson");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data(), pooled);
    EXPECT_FALSE(node->ownsData());
    EXPECT_FLOAT_EQ(node->data()->bones[1].x, 10);  // the preload's scale
    EXPECT_FALSE(eng::Log::contains("created without preload"));
    EXPECT_EQ(node->parts().size(), 2u);
    NuvikRes::initSkeletonByDataName(node, "spine/hero.json", 2.f);
    EXPECT_EQ(node->data(), pooled);
}

TEST_F(NuvikResSkeletonTest, MissingFilesGiveAnEmptyNodeAndNoPoolEntry) {
    EXPECT_EQ(NuvikRes::preloadSkeletonData("villain", 1.f), nullptr);
    EXPECT_TRUE(NuvikRes::preloadPool.empty());
    SkeletonNode* node = NuvikRes::createSkeletonByDataName("villain", 1.f, "hero");
    // Unlike preloadSkeletonData, which returns null, node creation hands back a usable but empty
    // node, so callers must check data() and not the pointer.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data(), nullptr);
    EXPECT_TRUE(node->parts().empty());
    // The atlas name is used as given when it is not the marker.
    writeFile(R + "spine/villain.json", kHeroJson);
    SkeletonNode* borrowedAtlas = NuvikRes::createSkeletonByDataName("villain", 1.f, "hero");
    ASSERT_NE(borrowedAtlas->data(), nullptr);
    EXPECT_EQ(borrowedAtlas->parts().size(), 2u);
}

}  // namespace

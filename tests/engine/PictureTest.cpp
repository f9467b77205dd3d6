#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "NoFreeDescriptors.h"
#include "engine/core/FontMetrics.h"
#include "engine/core/Label.h"
#include "engine/core/TextureBudget.h"

using namespace eng;
namespace fs = std::filesystem;

class PictureTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("kb_pictures_" + std::to_string(::getpid()));
        fs::create_directories(dir / "gfx");
        AssetPaths::setRoot(dir.string());
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    // Writes a w x h PNG whose pixels are all `rgba`.
    void writePng(const std::string& rel, int w, int h, uint32_t rgba = 0xff0000ff) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        img.width = unsigned(w);
        img.height = unsigned(h);
        img.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> px(size_t(w * h * 4));
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = uint8_t(rgba >> 24);
            px[i + 1] = uint8_t(rgba >> 16);
            px[i + 2] = uint8_t(rgba >> 8);
            px[i + 3] = uint8_t(rgba);
        }
        ASSERT_TRUE(png_image_write_to_file(&img, (dir / rel).c_str(), 0, px.data(), 0, nullptr));
    }
    void writeFile(const std::string& rel, const std::string& content) {
        std::ofstream(dir / rel, std::ios::binary) << content;
    }
    fs::path dir;
};

TEST_F(PictureTest, SpriteFromAPngHasTheRealSizeAndIsHitThere) {
    writePng("gfx/flag.png", 120, 80, 0x11223344);
    Sprite* s = Sprite::create("gfx/flag.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize(), Size(120, 80));
    ASSERT_NE(s->texture(), nullptr);
    EXPECT_EQ(s->texture()->pixels()[0], 0x11);
    EXPECT_EQ(s->texture()->pixels()[3], 0x44);
    EXPECT_EQ(s->texture()->path(), "gfx/flag.png");  // named as the game wrote it
    s->setPosition(512, 384);
    scene->addChild(s);
    EXPECT_TRUE(s->worldBoundingBox().contains({512 + 59, 384 + 39}));
    EXPECT_FALSE(s->worldBoundingBox().contains({512 + 61, 384}));
}

TEST_F(PictureTest, MissingOrBrokenPngGivesNoSpriteAndOneLogLine) {
    writeFile("gfx/broken.png", "\x89PNG\r\n\x1a\nthis is not a picture");
    writeFile("gfx/text.png", "hello");
    for (const char* name : {"gfx/nothere.png", "gfx/broken.png", "gfx/text.png", ""}) {
        Log::clear();
        EXPECT_EQ(Sprite::create(name), nullptr) << name;
        EXPECT_EQ(TextureCache::find(name), nullptr);
        if (*name) {
            EXPECT_EQ(Log::lines().size(), 1u) << name;
        }
    }
    ProgressBar* bar = ProgressBar::create(std::string("gfx/nothere.png"));
    EXPECT_EQ(bar, nullptr);
}

TEST_F(PictureTest, TextureCacheLoadsOnceFindsAndRemoves) {
    writePng("gfx/a.png", 4, 4);
    Texture* t1 = TextureCache::load("gfx/a.png");
    Texture* t2 = TextureCache::load("gfx/a.png");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(TextureCache::find("gfx/a.png"), t1);
    EXPECT_EQ(TextureCache::count(), 1);
    TextureCache::remove("gfx/a.png");
    EXPECT_EQ(TextureCache::find("gfx/a.png"), nullptr);
    Texture* t3 = TextureCache::load("gfx/a.png");
    TextureCache::remove(t3);
    EXPECT_EQ(TextureCache::count(), 0);
}

// Leaving a scene lets go of the pictures only it showed (beyond the cache's budget, here none);
// pictures the next scene shows, frames of a loaded sheet and the scene below a pushed one keep
// theirs.
TEST_F(PictureTest, SceneChangeDropsPicturesOnlyTheOldSceneHeld) {
    enum class Leave { Replace, Fade, Pop };
    for (Leave how : {Leave::Replace, Leave::Fade, Leave::Pop}) {
        SCOPED_TRACE(int(how));
        resetAll();
        View::setWindowSize({1024, 768});
        View::setDesignResolution({1024, 768}, View::Policy::ShowAll);
        AssetPaths::setRoot(dir.string());
        // No room for unused pictures: each one goes as soon as its scene has left.
        TextureCache::setBudget(0);
        for (const char* name :
             {"gfx/old.png", "gfx/shared.png", "gfx/below.png", "gfx/sheet.png", "gfx/ahead.png"})
            writePng(name, 8, 6);
        writeFile("gfx/sheet.plist", R"(<plist version="1.0"><dict><key>frames</key><dict>
  <key>one.png</key><dict><key>frame</key><string>{{0,0},{4,3}}</string></dict>
</dict></dict></plist>)");
        ASSERT_TRUE(SpriteFrameCache::addSheet("gfx/sheet.plist", "gfx/sheet.png"));

        Scene* below = Scene::create();
        below->addChild(Sprite::create("gfx/below.png"));
        Director::runFirstScene(below);
        Scene* old = Scene::create();
        old->addChild(Sprite::create("gfx/old.png"));
        old->addChild(Sprite::create("gfx/shared.png"));
        if (how == Leave::Pop) {
            Director::pushScene(old);
        } else {
            Director::replaceScene(old);
        }
        frames(1);
        ASSERT_EQ(Director::runningScene(), old);
        // A push keeps the scene below alive, and its picture with it; a replacement drops it.
        EXPECT_EQ(TextureCache::find("gfx/below.png") != nullptr, how == Leave::Pop);
        // Loaded without a holder while no scene changes: kept (a picture read ahead of its use).
        ASSERT_NE(TextureCache::load("gfx/ahead.png"), nullptr);
        frames(3);
        EXPECT_NE(TextureCache::find("gfx/ahead.png"), nullptr);
        Texture* shared = TextureCache::find("gfx/shared.png");
        ASSERT_NE(shared, nullptr);

        if (how == Leave::Pop) {
            Director::popScene();
        } else {
            Scene* next = Scene::create();
            next->addChild(Sprite::create("gfx/shared.png"));
            Director::replaceScene(next, how == Leave::Fade ? Transition::fade(0.5f) : Transition{});
        }
        frames(1);
        if (how == Leave::Fade) {
            // Both scenes are drawn while the fade runs: the old one's picture must still be there.
            EXPECT_NE(TextureCache::find("gfx/old.png"), nullptr);
            seconds(0.5);
            ASSERT_FALSE(Director::isInTransition());
        }
        EXPECT_EQ(TextureCache::find("gfx/old.png"), nullptr);
        EXPECT_EQ(TextureCache::find("gfx/ahead.png"), nullptr);
        EXPECT_EQ(TextureCache::find("gfx/below.png") != nullptr, how == Leave::Pop);
        EXPECT_NE(TextureCache::find("gfx/sheet.png"), nullptr);
        ASSERT_NE(SpriteFrameCache::find("one.png"), nullptr);
        EXPECT_EQ(SpriteFrameCache::find("one.png")->texture()->width(), 8);
        if (how != Leave::Pop) {
            EXPECT_EQ(TextureCache::find("gfx/shared.png"), shared);
        } else {
            EXPECT_EQ(TextureCache::find("gfx/shared.png"), nullptr);
        }
        // A later request reads the dropped picture again.
        Sprite* again = Sprite::create("gfx/old.png");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->contentSize(), Size(8, 6));
        EXPECT_NE(TextureCache::find("gfx/old.png"), nullptr);
    }
}

namespace {

uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}
void putBe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}
// Where the chunk of `type` begins (its length field) in a PNG file's bytes.
size_t chunkAt(const std::string& png, const char* type) {
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + be32(png, at))
        if (png.compare(at + 4, 4, type) == 0) return at;
    return std::string::npos;
}
void fixChecksum(std::string& png, size_t at) {
    const uint32_t len = be32(png, at);
    putBe32(png, at + 8 + len,
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), len + 4)));
}

}  // namespace

// The file's structure is checked when it is read, before any decoding: a damaged file gives
// no picture and one log line, as a missing one does.
TEST_F(PictureTest, DamagedPngIsRefusedWhenRead) {
    writePng("gfx/good.png", 12, 10, 0x336699ff);
    std::ifstream in(dir / "gfx/good.png", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t idat = chunkAt(good, "IDAT"), iend = chunkAt(good, "IEND");
    ASSERT_NE(idat, std::string::npos);
    ASSERT_NE(iend, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[idat + 9] = char(flipped[idat + 9] ^ 0x40);
    std::string zeroWidth = good;
    putBe32(zeroWidth, chunkAt(good, "IHDR") + 8, 0);
    fixChecksum(zeroWidth, chunkAt(good, "IHDR"));
    std::string noData = good.substr(0, idat) + good.substr(iend);
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"flipped bit in the data", flipped},
        {"no end marker", good.substr(0, iend)},
        {"no image data", noData},
        {"zero width", zeroWidth},
        {"header only", good.substr(0, 33)},
    };
    Log::clear();
    ASSERT_NE(Sprite::create("gfx/good.png"), nullptr);
    EXPECT_TRUE(Log::lines().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("gfx/") + c.name + ".png";
        writeFile(name, c.bytes);
        Log::clear();
        EXPECT_EQ(Sprite::create(name), nullptr);
        EXPECT_EQ(TextureCache::find(name), nullptr);
        EXPECT_EQ(Log::lines().size(), 1u);
    }
}

// Sizes are known at once; pixels are decoded the first time something asks for them, which
// the headless backend never does.
TEST_F(PictureTest, PixelsAreDecodedWhenFirstAskedFor) {
    writePng("gfx/late.png", 9, 7, 0x10203040);
    Sprite* s = Sprite::create("gfx/late.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize(), Size(9, 7));
    scene->addChild(s);
    frames(2);
    Texture* t = s->texture();
    EXPECT_FALSE(t->isDecoded());
    // The room for the pixels is counted from the load on, and the file with it until decoded.
    EXPECT_GT(t->memoryBytes(), size_t(9 * 7 * 4));
    ASSERT_EQ(t->pixels().size(), size_t(9 * 7 * 4));
    EXPECT_TRUE(t->isDecoded());
    EXPECT_EQ(t->memoryBytes(), size_t(9 * 7 * 4));
    const std::vector<uint8_t> last(t->pixels().end() - 4, t->pixels().end());
    EXPECT_EQ(last, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
}

// Data whose checksums hold but which does not inflate is found only when decoded: one log line
// and a transparent picture of the size the header gave; the sprite stays as it was placed.
TEST_F(PictureTest, DataThatFailsToDecodeGivesATransparentPicture) {
    writePng("gfx/good.png", 6, 5, 0xffffffff);
    std::ifstream in(dir / "gfx/good.png", std::ios::binary);
    std::string bad((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t idat = chunkAt(bad, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    // After the two bytes of the zlib header, a block of the reserved type.
    for (size_t i = idat + 8 + 2; i < idat + 8 + be32(bad, idat); ++i) bad[i] = char(0xff);
    fixChecksum(bad, idat);
    writeFile("gfx/bad.png", bad);
    Log::clear();
    Sprite* s = Sprite::create("gfx/bad.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize(), Size(6, 5));
    EXPECT_TRUE(Log::lines().empty());
    const std::vector<uint8_t>& px = s->texture()->pixels();
    EXPECT_EQ(px, std::vector<uint8_t>(6 * 5 * 4, 0));
    EXPECT_EQ(Log::lines().size(), 1u);
    s->texture()->pixels();
    EXPECT_EQ(Log::lines().size(), 1u);
}

// With workers decoding ahead, what a picture shows and how a failure is reported do not
// change: the same pixels, the same single log line (written on the main thread when the
// pixels are asked for), pictures let go before their turn and jobs left queued at a stop.
TEST_F(PictureTest, DecodingAheadGivesTheSamePictures) {
    std::string bad;
    {
        writePng("gfx/bad.png", 6, 5, 0xffffffff);
        std::ifstream in(dir / "gfx/bad.png", std::ios::binary);
        bad.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t idat = chunkAt(bad, "IDAT");
        for (size_t i = idat + 8 + 2; i < idat + 8 + be32(bad, idat); ++i) bad[i] = char(0xff);
        fixChecksum(bad, idat);
    }
    writeFile("gfx/bad.png", bad);
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        names.push_back("gfx/p" + std::to_string(i) + ".png");
        writePng(names.back(), 40 + i, 30, 0x01020300u + uint32_t(i));
    }
    for (bool stopEarly : {false, true}) {
        SCOPED_TRACE(stopEarly);
        TextureCache::reset();
        Log::clear();
        PictureDecoder::start(3);
        std::vector<Texture*> kept;
        for (size_t i = 0; i < names.size(); ++i) {
            Texture* t = Texture::loadPng((dir / names[i]).string());
            ASSERT_NE(t, nullptr);
            if (i % 3 != 2) {  // every third one is let go at the end of the frame, decoded or not
                t->retain();
                kept.push_back(t);
            }
        }
        Texture* broken = Texture::loadPng((dir / "gfx/bad.png").string());
        ASSERT_NE(broken, nullptr);
        broken->retain();
        frames(1);
        if (stopEarly) PictureDecoder::stop();
        EXPECT_TRUE(Log::lines().empty());
        for (Texture* t : kept) {
            const std::vector<uint8_t>& px = t->pixels();
            ASSERT_EQ(px.size(), size_t(t->width() * 30 * 4));
            EXPECT_EQ(px[2], 0x03);
            EXPECT_EQ(px[3], uint8_t(t->width() - 40));
            EXPECT_TRUE(t->isDecoded());
            t->release();
        }
        EXPECT_EQ(broken->pixels(), std::vector<uint8_t>(6 * 5 * 4, 0));
        EXPECT_EQ(Log::lines().size(), 1u);
        broken->release();
        PictureDecoder::stop();
        EXPECT_FALSE(PictureDecoder::isRunning());
    }
}

// Unused pictures stay after their scene has left as long as they fit the budget; beyond it
// the ones used longest ago go first.
TEST_F(PictureTest, UnusedPicturesStayWithinTheBudgetOldestFirst) {
    const size_t one = 8 * 6 * 4;  // each picture decoded
    TextureCache::setBudget(2 * one);
    Scene* first = Scene::create();
    for (const char* name : {"gfx/a.png", "gfx/b.png", "gfx/c.png"}) {
        writePng(name, 8, 6);
        Sprite* s = Sprite::create(name);
        ASSERT_NE(s, nullptr);
        s->texture()->pixels();
        first->addChild(s);
    }
    Director::replaceScene(first);
    frames(1);
    EXPECT_EQ(TextureCache::count(), 3);  // all in use
    Director::replaceScene(Scene::create());
    frames(1);
    EXPECT_EQ(TextureCache::find("gfx/a.png"), nullptr);
    // Finding counts as a use: after these two lookups b is the one used last.
    EXPECT_NE(TextureCache::find("gfx/c.png"), nullptr);
    EXPECT_NE(TextureCache::find("gfx/b.png"), nullptr);
    EXPECT_EQ(TextureCache::unusedBytes(), 2 * one);

    TextureCache::setBudget(one);
    Director::replaceScene(Scene::create());
    frames(1);
    EXPECT_EQ(TextureCache::find("gfx/c.png"), nullptr);
    Texture* b = TextureCache::find("gfx/b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isDecoded());  // kept decoded: a scene showing it again decodes nothing
    EXPECT_LE(TextureCache::unusedBytes(), TextureCache::budget());

    TextureCache::reset();
    EXPECT_EQ(TextureCache::budget(), TextureCache::kDefaultBudget);
}

// Pictures kept unused for a later visit give way, oldest first, to a picture that would
// otherwise pass the texture budget; pictures in use are never dropped for it.
TEST_F(PictureTest, UnusedPicturesMakeRoomUnderTheTextureBudget) {
    const int64_t one = 16 * 16 * 4;
    for (const char* name : {"gfx/old1.png", "gfx/old2.png", "gfx/held.png", "gfx/new.png", "gfx/more.png"})
        writePng(name, 16, 16);
    Scene* first = Scene::create();
    for (const char* name : {"gfx/old1.png", "gfx/old2.png", "gfx/held.png"})
        first->addChild(Sprite::create(name));
    Director::replaceScene(first);
    frames(1);
    Scene* second = Scene::create();
    second->addChild(Sprite::create("gfx/held.png"));
    Director::replaceScene(second);
    frames(1);
    ASSERT_EQ(TextureCache::count(), 3);  // the two unused ones are kept within the cache's budget
    TextureBudget::setLimit(TextureBudget::inUse() + one);
    EXPECT_NE(TextureCache::load("gfx/new.png"), nullptr);  // fits: nothing dropped
    EXPECT_EQ(TextureCache::count(), 4);
    EXPECT_NE(TextureCache::load("gfx/more.png"), nullptr);  // needs the room of the oldest unused one
    EXPECT_EQ(TextureCache::find("gfx/old1.png"), nullptr);
    EXPECT_NE(TextureCache::find("gfx/old2.png"), nullptr);
    EXPECT_NE(TextureCache::find("gfx/held.png"), nullptr);
    writePng("gfx/last.png", 16, 16);
    writePng("gfx/refused.png", 16, 16);
    TextureBudget::setLimit(TextureBudget::inUse());
    EXPECT_NE(TextureCache::load("gfx/last.png"), nullptr);  // old2, the last unused one, gives way
    EXPECT_EQ(TextureCache::find("gfx/old2.png"), nullptr);
    // Now every picture is in use (new, more and last are still held by this frame's pool).
    TextureBudget::setLimit(TextureBudget::inUse());
    Log::clear();
    EXPECT_EQ(TextureCache::load("gfx/refused.png"), nullptr);
    EXPECT_TRUE(Log::contains("texture budget"));
    EXPECT_NE(TextureCache::find("gfx/held.png"), nullptr);
}

TEST_F(PictureTest, EmptySpriteAndSpriteFromAFrame) {
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    EXPECT_EQ(empty->texture(), nullptr);
    writePng("gfx/sheet.png", 64, 32);
    Texture* t = TextureCache::load("gfx/sheet.png");
    SpriteFrame* f = SpriteFrame::create(t, Rect(32, 0, 32, 16));
    SpriteFrameCache::add("right", f);
    Sprite* s = Sprite::createWithFrameName("right");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize(), Size(32, 16));
    scene->addChild(s);
    frames(1);
    const auto& q = std::get<TexturedQuad>(Director::drawList().commands().at(0));
    EXPECT_FLOAT_EQ(q.uv[0].x, 0.5f);  // bottom-left corner shows texture (32, 16)
    EXPECT_FLOAT_EQ(q.uv[0].y, 0.5f);
    EXPECT_FLOAT_EQ(q.uv[2].x, 1.0f);  // top-right shows (64, 0)
    EXPECT_FLOAT_EQ(q.uv[2].y, 0.0f);
    EXPECT_EQ(Sprite::createWithFrameName("unknown"), nullptr);
}

TEST_F(PictureTest, FrameSheetAddsNamedFramesAndRemovesThem) {
    writePng("gfx/pack.png", 100, 100);
    writeFile("gfx/pack.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>one.png</key><dict><key>frame</key><string>{{0,0},{40,30}}</string><key>rotated</key><false/></dict>
    <key>two.png</key><dict><key>frame</key><string>{{40,0},{20,50}}</string><key>rotated</key><true/></dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::addSheet("gfx/pack.plist", "gfx/pack.png"));
    EXPECT_TRUE(SpriteFrameCache::hasSheet("gfx/pack.plist"));
    ASSERT_NE(SpriteFrameCache::find("one.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::find("one.png")->rect(), Rect(0, 0, 40, 30));
    EXPECT_EQ(SpriteFrameCache::find("two.png")->rect(), Rect(40, 0, 50, 20));
    SpriteFrameCache::removeSheet("gfx/pack.plist");
    EXPECT_EQ(SpriteFrameCache::find("one.png"), nullptr);
    EXPECT_FALSE(SpriteFrameCache::addSheet("gfx/none.plist", "gfx/pack.png"));
}

TEST_F(PictureTest, LabelsAreMeasuredWithTheFontAndWrapInTheirBox) {
    Label* shortL = Label::createWithSystemFont("Hi", "Arial", 20);
    Label* longL = Label::createWithSystemFont("Hi there, world", "Arial", 20);
    ASSERT_FALSE(shortL->resolvedFont().empty()) << "a system font is needed (fonts-dejavu-core)";
    EXPECT_GT(longL->contentSize().width, shortL->contentSize().width * 3);
    EXPECT_GT(shortL->contentSize().height, 15);
    Label* big = Label::createWithSystemFont("Hi", "Arial", 40);
    EXPECT_NEAR(big->contentSize().width, shortL->contentSize().width * 2, 2);
    Label* boxed = Label::createWithFont("one two three four five six", "fonts/Missing.ttf", 20, {100, 0},
                                         HAlign::Center, VAlign::Center);
    EXPECT_TRUE(Log::contains("fonts/Missing.ttf"));
    EXPECT_GT(boxed->lines().size(), 2u);
    EXPECT_FLOAT_EQ(boxed->contentSize().width, 100);
    EXPECT_GT(boxed->contentSize().height, 2 * shortL->contentSize().height);
    boxed->enableOutline({0, 0, 0, 255}, 2);
    boxed->setTextColor({10, 20, 30, 255});
    scene->addChild(boxed);
    frames(1);
    const auto& t = std::get<TextItem>(Director::drawList().commands().at(0));
    EXPECT_EQ(t.outlineWidth, 2);
    EXPECT_EQ(t.color, (Color4B{10, 20, 30, 255}));
    EXPECT_EQ(t.hAlign, HAlign::Center);
    EXPECT_EQ(t.lines, boxed->lines());
}

// Chinese and Japanese write without spaces: a boxed label breaks their lines between
// characters (not only at spaces), never before a closing mark, and loses no character.
TEST_F(PictureTest, ChineseAndJapaneseWrapBetweenCharactersInsideTheirBox) {
    const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    if (!fs::exists(cjk)) GTEST_SKIP() << cjk << " (Debian's fonts-noto-cjk) is not installed";
    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {"哪一面是中非共和国的国旗？", 200},
        {"サーバーに つながりませんでした。インターネットを たしかめてね", 260},
        {"「こっき」を さがそう。", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = Label::createWithFont(c.text, cjk, 40, Size(c.width, 0));
        ASSERT_GT(l->lines().size(), 1u);
        EXPECT_FALSE(l->overflowsBox());
        std::string joined, spaced = c.text;
        for (const std::string& line : l->lines()) {
            EXPECT_LE(FontMetrics::lineWidth(l->resolvedFont(), 40, line), c.width + 0.01f) << line;
            for (const char* closing : {"？", "。", "」", "ー"})
                EXPECT_NE(line.rfind(closing, 0), 0u) << "a line starts with " << closing;
            EXPECT_NE(line.substr(line.size() - 3), "「") << "a line ends with an opening bracket";
            joined += line;
        }
        spaced.erase(std::remove(spaced.begin(), spaced.end(), ' '), spaced.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, spaced);
    }
}

// A boxed label with a minimum font size shrinks a text that would overflow its box, by whole
// sizes, to the largest that fits; the size asked for is kept for the next text.
TEST_F(PictureTest, LabelShrinksAnOverflowingTextToTheLargestSizeThatFits) {
    const float lineAt30 = Label::createWithSystemFont("Hg", "Arial", 30)->contentSize().height;
    struct Case {
        const char* what;
        std::string text;
        Size box;
        float minimum;
        bool shrinks;
    };
    const std::vector<Case> cases = {
        {"one line too wide", "Manakah bendera negara Republik Demokratik Kongo?", {400, lineAt30}, 8, true},
        {"wraps to more lines than the box holds",
         "alpha beta gamma delta epsilon zeta eta theta",
         {300, 2 * lineAt30},
         8,
         true},
        {"a single word wider than the box", "Grenadines", {100, 0}, 8, true},
        {"fits already", "Fiji", {400, lineAt30}, 8, false},
        {"one line in a box lower than its line height (a quiz timer: 30 in 100 x 30)",
         "00:59",
         {100, 30},
         8,
         false},
        {"no box sets no limit", "Manakah bendera negara Republik Demokratik Kongo?", {0, 0}, 8, false},
        {"shrinking off", "Manakah bendera negara Republik Demokratik Kongo?", {400, lineAt30}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label* l = Label::createWithSystemFont(c.text, "Arial", 30, c.box, HAlign::Center, VAlign::Top);
        ASSERT_FALSE(l->resolvedFont().empty()) << "a system font is needed (fonts-dejavu-core)";
        const bool overflowedAtFullSize = l->overflowsBox();
        l->setShrinkToFit(c.minimum);
        EXPECT_FLOAT_EQ(l->fontSize(), 30) << "the size asked for is kept";
        if (!c.shrinks) {
            EXPECT_FLOAT_EQ(l->shownFontSize(), 30);
            EXPECT_EQ(l->overflowsBox(), overflowedAtFullSize);
            continue;
        }
        EXPECT_TRUE(overflowedAtFullSize);
        EXPECT_LT(l->shownFontSize(), 30);
        EXPECT_GE(l->shownFontSize(), c.minimum);
        EXPECT_FALSE(l->overflowsBox());
        if (c.box.width > 0) {
            EXPECT_LE(l->textSize().width, c.box.width + 0.01f);
        }
        if (c.box.height > 0) {
            EXPECT_LE(l->textSize().height, c.box.height + 0.01f);
        }
        EXPECT_EQ(l->shownFontSize(), std::floor(l->shownFontSize())) << "whole sizes";
        // The largest that fits: one size up still overflows.
        Label* bigger = Label::createWithSystemFont(c.text, "Arial", l->shownFontSize() + 1, c.box);
        EXPECT_TRUE(bigger->overflowsBox());
        // The box keeps its size; a short text afterwards is shown at the full size again.
        if (c.box.width > 0) {
            EXPECT_FLOAT_EQ(l->contentSize().width, c.box.width);
        }
        l->setText("Fiji");
        EXPECT_FLOAT_EQ(l->shownFontSize(), 30);
    }
}

// Shrinking stops at the minimum, where the text may still overflow; the drawn text carries the
// size it was laid out at.
TEST_F(PictureTest, LabelShrinksNoFurtherThanItsMinimumAndDrawsAtTheShownSize) {
    Label* l = Label::createWithSystemFont("Manakah bendera negara Republik Demokratik Kongo?", "Arial", 30,
                                           {60, 0}, HAlign::Center, VAlign::Top);
    l->setShrinkToFit(20);
    EXPECT_FLOAT_EQ(l->shownFontSize(), 20);
    EXPECT_TRUE(l->overflowsBox()) << "the longest word does not fit 60 units even at 20";
    l->setShrinkToFit(0);
    EXPECT_FLOAT_EQ(l->shownFontSize(), 30);

    Label* q = Label::createWithSystemFont("Manakah bendera negara Republik Demokratik Kongo?", "Arial", 30,
                                           {400, 60}, HAlign::Center, VAlign::Top);
    q->setShrinkToFit(10);
    ASSERT_LT(q->shownFontSize(), 30);
    scene->addChild(q);
    frames(1);
    const auto& t = std::get<TextItem>(Director::drawList().commands().at(0));
    EXPECT_FLOAT_EQ(t.fontSize, q->shownFontSize());
    EXPECT_EQ(t.lines, q->lines());
    EXPECT_EQ(t.box, (Size{400, 60}));
}

TEST_F(PictureTest, LabelFromAFontFileUnderTheAssets) {
    fs::create_directories(dir / "fonts");
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir / "fonts/Bold.ttf");
    Label* l = Label::createWithFont("Kipra", "fonts/Bold.ttf", 30);
    EXPECT_EQ(l->resolvedFont(), (dir / "fonts/Bold.ttf").string());
    EXPECT_FALSE(Log::contains("not found"));
    l->setText("Kipra Bendera");
    EXPECT_EQ(l->text(), "Kipra Bendera");
    EXPECT_GT(l->contentSize().width, 150);
}

// A font that cannot be used says why, naming the file: missing, not a font, a folder, or the
// process out of file descriptors (in a child, whose limits do not reach the suite).
TEST_F(PictureTest, AFontThatCannotBeUsedSaysWhy) {
    fs::create_directories(dir / "fonts/Folder.ttf");
    std::ofstream((dir / "fonts/Text.ttf").string()) << "a text file named like a font\n";
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir / "fonts/Real.ttf");
    struct Case {
        const char* font;
        const char* why;
        bool noDescriptors;
    };
    const Case cases[] = {
        {"fonts/Gone.ttf", "not found", false},
        {"fonts/Text.ttf", "not a font file", false},
        {"fonts/Folder.ttf", "a folder, not a font file", false},
        {"fonts/Real.ttf", "Too many open files", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        FontMetrics::reset();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.noDescriptors) {
                // The reason the label's line gives, asked of the font reader itself: without a
                // free descriptor the sanitizers' own checks of a new node fail.
                takeEveryFreeDescriptor();
                const std::string why = FontMetrics::whyNot((dir / c.font).string());
                ::_exit(why.find(c.why) != std::string::npos && why.find("not found") == std::string::npos ? 0 : 4);
            }
            Log::clear();
            Label::createWithFont("Kipra", c.font, 20);
            std::vector<std::string> lines;
            for (const std::string& line : Log::lines())
                if (line.find((dir / c.font).string()) != std::string::npos) lines.push_back(line);
            if (lines.size() != 1) ::_exit(3);
            ::_exit(lines[0].find(c.why) != std::string::npos ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not one line naming the file; 4: the line does not say why";
    }
    FontMetrics::reset();
}

TEST_F(PictureTest, ProgressBarShowsThePartThatFillsFromTheMidpoint) {
    writePng("gfx/bar.png", 200, 20);
    ProgressBar* bar = ProgressBar::create(std::string("gfx/bar.png"));
    ASSERT_NE(bar, nullptr);
    bar->setType(ProgressBar::Type::Bar);
    bar->setMidpoint({0, 0});
    bar->setChangeRate({1, 0});
    bar->setPercentage(25);
    EXPECT_EQ(bar->shownRect(), Rect(0, 0, 50, 20));
    bar->setMidpoint({1, 0});
    EXPECT_EQ(bar->shownRect(), Rect(150, 0, 50, 20));
    bar->setPercentage(150);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    bar->setPercentage(0);
    scene->addChild(bar);
    frames(1);
    EXPECT_EQ(Director::drawList().count<TexturedQuad>(), 0u);
}

TEST_F(PictureTest, ClippingNodeWrapsItsChildrenInTheStencilRectangle) {
    Node* stencil = Node::create();
    stencil->setContentSize({300, 768});
    stencil->setPosition(100, 0);
    ClippingNode* clip = ClippingNode::create(stencil);
    auto* tex = Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255));
    clip->addChild(Sprite::createWithTexture(tex));
    scene->addChild(clip);
    frames(1);
    const auto& cmds = Director::drawList().commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(std::get<PushClip>(cmds[0]).rect, Rect(100, 0, 300, 768));
    EXPECT_TRUE(std::holds_alternative<TexturedQuad>(cmds[1]));
    EXPECT_TRUE(std::holds_alternative<PopClip>(cmds[2]));
}

TEST_F(PictureTest, ParticlesEmitForTheirDurationAndLeaveRandAlone) {
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    ParticleEmitter* p = ParticleEmitter::createFlower();
    p->setGravity({10, -50});
    p->setSpeed(60);
    p->setRadialAccel(20);
    p->setDuration(1.0f);
    p->setLife(2.0f);
    p->setLifeVar(0);
    p->setTexture(Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255)));
    p->setPosition(500, 400);
    scene->addChild(p, 10);
    EXPECT_TRUE(p->isBlendAdditive());
    seconds(0.5);
    EXPECT_GT(p->particleCount(), 10);
    seconds(0.6);
    EXPECT_FALSE(p->isActive());
    const int atEnd = p->particleCount();
    EXPECT_GT(atEnd, 0);
    frames(1);
    const DrawList& list = Director::drawList();
    EXPECT_EQ(list.count<TexturedQuad>(), size_t(p->particleCount()));
    EXPECT_EQ(std::get<TexturedQuad>(list.commands().at(0)).blend, BlendMode::Additive);
    seconds(2.5);
    EXPECT_EQ(p->particleCount(), 0);  // every particle lived its 2 s and died
    EXPECT_EQ(std::rand(), expected);  // the C generator saw none of it
}

TEST_F(PictureTest, GradientLayerShadesAlongItsDirection) {
    GradientLayer* g = GradientLayer::create({0, 0, 0, 255}, {102, 51, 51, 255}, {1, 0});
    g->setContentSize({130, 768});
    Color4B c[4];
    g->cornerColors(c);
    EXPECT_EQ(c[0], (Color4B{0, 0, 0, 255}));      // bottom-left: start
    EXPECT_EQ(c[1], (Color4B{102, 51, 51, 255}));  // bottom-right: end
    EXPECT_EQ(c[2], c[1]);
    EXPECT_EQ(c[3], c[0]);
    ColorLayer* white = ColorLayer::create({255, 255, 255, 255});
    EXPECT_EQ(white->contentSize(), Size(1024, 768));
}

TEST_F(PictureTest, FrameAnimationStepsThroughItsFrames) {
    auto* tex = Texture::fromPixels(30, 10, std::vector<uint8_t>(1200, 255));
    std::vector<SpriteFrame*> fr;
    for (int i = 0; i < 3; ++i) fr.push_back(SpriteFrame::create(tex, Rect(float(i * 10), 0, 10, 10)));
    Sprite* s = Sprite::createWithFrame(fr[0]);
    scene->addChild(s);
    s->runAction(Animate::create(FrameAnimation::create(fr, 0.1f)));
    seconds(0.15);
    EXPECT_EQ(s->textureRect().origin.x, 10);
    seconds(0.1);
    EXPECT_EQ(s->textureRect().origin.x, 20);
    seconds(0.5);
    EXPECT_EQ(s->textureRect().origin.x, 20);
    EXPECT_EQ(s->runningActionCount(), 0);
}

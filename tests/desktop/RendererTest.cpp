// The renderer on SDL's software renderer, with hand-made draw lists: which SDL path each item
// takes, what is skipped, and the pixels that come out.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Texture.h"
#include "engine/sdl/ScaledCopies.h"
#include "engine/sdl/SoftwareFrame.h"

namespace {

using namespace eng;

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// 1:1 mapping of a 200 x 100 design area onto a 200 x 100 output.
PixelMapping identity(int w = 200, int h = 100) {
    return PixelMapping{w, h, Rect(0, 0, float(w), float(h)), 1, 1};
}

// A picture whose left half is red and right half blue (flips show).
Texture* halves(int w = 20, int h = 10) {
    std::vector<uint8_t> px(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[size_t((y * w + x) * 4)];
            p[0] = x < w / 2 ? 255 : 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[3] = 255;
        }
    Texture* t = Texture::fromPixels(w, h, std::move(px), "halves");
    t->retain();  // ours now; the pool gives up its creation reference below
    AutoreleasePool::drain();
    return t;
}

TexturedQuad quad(const Texture* t, Vec2 bl, Vec2 br, Vec2 tr, Vec2 tl, uint8_t alpha = 255) {
    TexturedQuad q;
    q.texture = t;
    q.corners[0] = bl, q.corners[1] = br, q.corners[2] = tr, q.corners[3] = tl;
    q.uv[0] = {0, 1}, q.uv[1] = {1, 1}, q.uv[2] = {1, 0}, q.uv[3] = {0, 0};
    q.color = {255, 255, 255, alpha};
    return q;
}

SolidQuad solid(Rect r, Color4B c, BlendMode b = BlendMode::Normal) {
    SolidQuad s;
    s.corners[0] = {r.minX(), r.minY()}, s.corners[1] = {r.maxX(), r.minY()};
    s.corners[2] = {r.maxX(), r.maxY()}, s.corners[3] = {r.minX(), r.maxY()};
    s.color = c;
    s.blend = b;
    return s;
}

// "HH" in red outlined in blue, its box's bottom-left corner at `at`.
TextItem redHH(float size, Size box, float outline, Vec2 at) {
    TextItem t;
    t.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    t.fontSize = size;
    t.text = "HH";
    t.lines = {"HH"};
    t.box = box;
    t.color = kRed;
    t.outlineColor = kBlue;
    t.outlineWidth = outline;
    t.transform.tx = at.x;
    t.transform.ty = at.y;
    return t;
}

// Design point -> the output pixel under it.
Color4B at(const SoftwareFrame& f, const PixelMapping& m, float x, float y) {
    const Vec2 p = m.toPixel({x, y});
    return f.pixel(int(p.x), int(p.y));
}

class Renderer : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        Log::setEchoToStderr(false);
        tex = halves();
    }
    void TearDown() override {
        tex->release();
        Log::setEchoToStderr(true);
    }
    Texture* tex = nullptr;
};

TEST_F(Renderer, CheapestPathPerQuadAndSkips) {
    struct Case {
        const char* name;
        TexturedQuad q;
        int copies, rotated, geometry, skipped;
    };
    const float c = 0.8660254f, s = 0.5f;  // 30 degrees
    auto rot = [&](Vec2 o, float w, float h) {
        return quad(tex, o, {o.x + w * c, o.y + w * s}, {o.x + w * c - h * s, o.y + w * s + h * c},
                    {o.x - h * s, o.y + h * c});
    };
    const Case cases[] = {
        {"scaled", quad(tex, {10, 10}, {70, 10}, {70, 40}, {10, 40}), 1, 0, 0, 0},
        {"mirrored", quad(tex, {70, 10}, {10, 10}, {10, 40}, {70, 40}), 1, 0, 0, 0},
        {"rotated", rot({50, 20}, 40, 20), 0, 1, 0, 0},
        {"skewed", quad(tex, {10, 10}, {50, 10}, {90, 50}, {50, 50}), 0, 0, 1, 0},
        {"transparent", quad(tex, {10, 10}, {70, 10}, {70, 40}, {10, 40}, 0), 0, 0, 0, 1},
        {"scale zero", quad(tex, {30, 30}, {30, 30}, {30, 30}, {30, 30}), 0, 0, 0, 1},
        {"edge-on", quad(tex, {10, 10}, {70, 10}, {70, 10}, {10, 10}), 0, 0, 0, 1},
        {"off screen", quad(tex, {300, 10}, {360, 10}, {360, 40}, {300, 40}), 0, 0, 0, 1},
        {"below", quad(tex, {10, -90}, {70, -90}, {70, -40}, {10, -40}), 0, 0, 0, 1},
    };
    SoftwareFrame f(200, 100);
    ASSERT_TRUE(f.ok());
    for (const Case& k : cases) {
        DrawList l;
        l.add(k.q);
        f.draw(l, identity());
        const auto& st = f.renderer().stats();
        EXPECT_EQ(st.copies, k.copies) << k.name;
        EXPECT_EQ(st.rotated, k.rotated) << k.name;
        EXPECT_EQ(st.geometry, k.geometry) << k.name;
        EXPECT_EQ(st.skipped, k.skipped) << k.name;
    }
}

TEST_F(Renderer, CopiesRotationsAndSkewsLandOnTheRightPixels) {
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    {
        DrawList l;
        l.add(quad(tex, {10, 10}, {70, 10}, {70, 40}, {10, 40}));
        f.draw(l, m);
        EXPECT_EQ(at(f, m, 20, 25), kRed);
        EXPECT_EQ(at(f, m, 60, 25), kBlue);
        EXPECT_EQ(at(f, m, 80, 25), kBlack);
        EXPECT_EQ(at(f, m, 20, 45), kBlack);
    }
    {
        DrawList l;  // mirrored: blue comes first
        l.add(quad(tex, {70, 10}, {10, 10}, {10, 40}, {70, 40}));
        f.draw(l, m);
        EXPECT_EQ(at(f, m, 20, 25), kBlue);
        EXPECT_EQ(at(f, m, 60, 25), kRed);
    }
    {
        DrawList l;  // a quarter turn counter-clockwise about (100, 50): red half is now below
        l.add(quad(tex, {115, 30}, {115, 70}, {95, 70}, {95, 30}));
        f.draw(l, m);
        EXPECT_EQ(f.renderer().stats().rotated, 1);
        EXPECT_EQ(at(f, m, 105, 38), kRed);
        EXPECT_EQ(at(f, m, 105, 62), kBlue);
        EXPECT_EQ(at(f, m, 120, 50), kBlack);
    }
    {
        DrawList l;  // sheared 45 degrees: the top edge sits 30 units right of the bottom one
        l.add(quad(tex, {10, 10}, {70, 10}, {100, 40}, {40, 40}));
        f.draw(l, m);
        EXPECT_EQ(f.renderer().stats().geometry, 1);
        EXPECT_EQ(at(f, m, 15, 12), kRed);
        EXPECT_EQ(at(f, m, 15, 38), kBlack);  // left of the sheared edge
        EXPECT_EQ(at(f, m, 95, 38), kBlue);
    }
}

TEST_F(Renderer, LetterboxStaysBlackAroundTheDesignArea) {
    // 1024 x 768 shown whole in 1280 x 720: 960 x 720 in the middle, 160 px bars left and right.
    const PixelMapping m{1280, 720, Rect(160, 0, 960, 720), 0.9375f, 0.9375f};
    SoftwareFrame f(1280, 720);
    DrawList l;
    l.add(solid(Rect(-500, -500, 2024, 1768), kGreen));  // spills far beyond the design area
    l.add(solid(Rect(0, 0, 100, 100), kRed));
    f.draw(l, m);
    EXPECT_EQ(f.pixel(80, 360), kBlack);
    EXPECT_EQ(f.pixel(1200, 360), kBlack);
    EXPECT_EQ(f.pixel(640, 360), kGreen);
    EXPECT_EQ(f.pixel(165, 715), kRed);  // design (5, 5)
    EXPECT_EQ(f.pixel(165 + 100, 715), kGreen);
}

TEST_F(Renderer, AdditiveBlendGradientAndOpacity) {
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    DrawList l;
    l.add(solid(Rect(0, 0, 100, 100), kGreen));
    l.add(solid(Rect(0, 0, 50, 100), {255, 0, 0, 255}, BlendMode::Additive));
    l.add(solid(Rect(100, 0, 100, 50), {255, 255, 255, 128}));
    GradientQuad g;
    g.corners[0] = {100, 50}, g.corners[1] = {200, 50}, g.corners[2] = {200, 100}, g.corners[3] = {100, 100};
    g.colors[0] = g.colors[3] = kRed;
    g.colors[1] = g.colors[2] = kBlue;
    l.add(g);
    f.draw(l, m);
    EXPECT_EQ(at(f, m, 25, 50), (Color4B{255, 255, 0, 255}));
    EXPECT_EQ(at(f, m, 75, 50), kGreen);
    const Color4B half = at(f, m, 150, 25);
    EXPECT_NEAR(half.r, 128, 3);
    const Color4B left = at(f, m, 103, 75), right = at(f, m, 197, 75), mid = at(f, m, 150, 75);
    EXPECT_GT(left.r, 230);
    EXPECT_LT(left.b, 25);
    EXPECT_GT(right.b, 230);
    EXPECT_LT(right.r, 25);
    EXPECT_NEAR(mid.r, 128, 20);
    EXPECT_NEAR(mid.b, 128, 20);
}

TEST_F(Renderer, ClipsNestAndRestore) {
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    DrawList l;
    PushClip outer;
    outer.rect = Rect(20, 20, 100, 60);
    PushClip inner;
    inner.rect = Rect(60, 0, 200, 100);  // meets outer in x 60..120
    l.add(outer);
    l.add(inner);
    l.add(solid(Rect(0, 0, 200, 100), kRed));
    l.add(PopClip{});
    l.add(solid(Rect(0, 0, 200, 100), kGreen, BlendMode::Additive));
    l.add(PopClip{});
    l.add(solid(Rect(0, 0, 10, 10), kBlue));  // no clip any more
    f.draw(l, m);
    EXPECT_EQ(at(f, m, 90, 50), (Color4B{255, 255, 0, 255}));  // both clips: red + green
    EXPECT_EQ(at(f, m, 40, 50), kGreen);                       // outer only
    EXPECT_EQ(at(f, m, 150, 50), kBlack);                      // outside outer
    EXPECT_EQ(at(f, m, 5, 5), kBlue);
}

TEST_F(Renderer, TargetsWithOffsetOpacityAndTiles) {
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    DrawList l;
    l.add(BeginTarget{0});
    l.add(solid(Rect(0, 0, 200, 100), kRed));
    l.add(EndTarget{});
    l.add(BeginTarget{1});
    l.add(solid(Rect(0, 0, 200, 100), kBlue));
    l.add(EndTarget{});
    l.add(DrawTarget{1, {}, 1});
    l.add(DrawTarget{0, {150, 0}, 1});  // slid right: only its left 50 units show, at x 150..200
    DrawTiles tiles;
    tiles.id = 0;
    tiles.tiles = {{Rect(0, 50, 50, 50), 1.0f}, {Rect(50, 50, 50, 50), 0.5f}, {Rect(100, 50, 50, 50), 0.0f}};
    l.add(tiles);
    f.draw(l, m);
    EXPECT_EQ(f.renderer().stats().targets, 2);
    EXPECT_EQ(at(f, m, 100, 25), kBlue);
    EXPECT_EQ(at(f, m, 175, 25), kRed);
    EXPECT_EQ(at(f, m, 25, 75), kRed);
    const Color4B halfTile = at(f, m, 75, 75);
    EXPECT_NEAR(halfTile.r, 128, 3);
    EXPECT_NEAR(halfTile.b, 127, 3);
    EXPECT_EQ(at(f, m, 125, 75), kBlue);
}

TEST_F(Renderer, LabelsAreCachedOutlinedAndAMissingFontLogsOnce) {
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    TextItem t = redHH(40, Size(80, 48), 3, {10, 20});
    int red = 0, blue = 0;
    for (int pass = 0; pass < 2; ++pass) {
        DrawList l;
        l.add(t);
        f.draw(l, m);
    }
    EXPECT_EQ(f.renderer().text().renders(), 1);
    EXPECT_EQ(f.renderer().stats().texts, 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const Color4B p = f.pixel(x, y);
            red += p.r > 200 && p.b < 60;
            blue += p.b > 200 && p.r < 60;
            if (p.r > 0 || p.b > 0) {
                // Everything drawn lies in the label's box, widened by the outline.
                EXPECT_GE(x, 10 - 4);
                EXPECT_LE(x, 10 + 80 + 4);
                EXPECT_GE(y, 100 - 20 - 48 - 4);
                EXPECT_LE(y, 100 - 20 + 4);
            }
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 50);

    t.text = t.lines[0] = "HI";
    DrawList changed;
    changed.add(t);
    f.draw(changed, m);
    EXPECT_EQ(f.renderer().text().renders(), 2);

    Log::clear();
    t.fontFile = "/nonexistent/font.ttf";
    for (int pass = 0; pass < 3; ++pass) {
        DrawList l;
        l.add(t);
        f.draw(l, m);
        EXPECT_EQ(f.renderer().stats().texts, 0);
    }
    EXPECT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(f.pixel(30, 60), kBlack);
}

// A later picture may be allocated at a destroyed one's address: its upload and its stretched
// copies must be gone with it, or the new one would show the old pixels.
TEST_F(Renderer, DestroyedPictureDropsItsUploadAndCopies) {
    SoftwareFrame f(200, 100);
    Texture* other = halves(8, 8);
    DrawList l;
    l.add(quad(other, {10, 10}, {70, 10}, {70, 40}, {10, 40}));  // 8 x 8 stretched to 60 x 30
    f.draw(l, identity());
    EXPECT_EQ(f.renderer().uploadedCount(), 1u);
    EXPECT_EQ(f.renderer().scaledCount(), 1u);
    other->release();
    EXPECT_EQ(f.renderer().uploadedCount(), 0u);
    EXPECT_EQ(f.renderer().scaledCount(), 0u);
}

// A stretched copy lives while it is drawn, and through a breathing cycle's frames without it;
// ScaledCopies::kKeepFrames frames without it free it.
TEST_F(Renderer, StretchedCopyKeptWhileDrawnFreedAfter) {
    SoftwareFrame f(200, 100);
    DrawList stretched, empty;
    stretched.add(quad(tex, {10, 10}, {70, 10}, {70, 40}, {10, 40}));
    for (int i = 0; i < 10; ++i) f.draw(stretched, identity());
    EXPECT_EQ(f.renderer().scaledCount(), 1u);  // one copy, made once
    for (int i = 0; i < ScaledCopies::kKeepFrames - 1; ++i) f.draw(empty, identity());
    EXPECT_EQ(f.renderer().scaledCount(), 1u);  // still there for the next time round
    f.draw(empty, identity());
    EXPECT_EQ(f.renderer().scaledCount(), 0u);
    EXPECT_EQ(f.renderer().uploadedCount(), 1u);  // the picture itself stays uploaded
}

TEST_F(Renderer, TintAndOpacityReachEveryPath) {
    // The red half of the picture at half opacity over black, and tinted green (red * 0 = black),
    // through each of the three SDL paths.
    struct Case {
        const char* name;
        Vec2 c[4];
        Vec2 probe;
    };
    const Case cases[] = {
        {"copy", {{10, 10}, {110, 10}, {110, 60}, {10, 60}}, {30, 35}},
        {"rotated", {{110, 10}, {110, 90}, {60, 90}, {60, 10}}, {85, 25}},
        {"skewed", {{10, 10}, {90, 10}, {130, 60}, {50, 60}}, {40, 20}},
    };
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    for (const Case& k : cases) {
        TexturedQuad q = quad(tex, k.c[0], k.c[1], k.c[2], k.c[3], 128);
        DrawList half;
        half.add(q);
        f.draw(half, m);
        const Color4B p = at(f, m, k.probe.x, k.probe.y);
        EXPECT_NEAR(p.r, 128, 4) << k.name;
        EXPECT_EQ(p.b, 0) << k.name;
        q.color = {0, 255, 0, 255};
        DrawList tinted;
        tinted.add(solid(Rect(0, 0, 200, 100), {0, 0, 255, 255}));
        tinted.add(q);
        f.draw(tinted, m);
        EXPECT_EQ(at(f, m, k.probe.x, k.probe.y), kBlack) << k.name;  // red picture, green tint
    }
}

// An opaque picture is copied without blending; a picture with any transparent pixel, or an
// opaque one drawn at part opacity or added, still blends with what is under it.
TEST_F(Renderer, OnlyFullyOpaqueDrawsSkipBlending) {
    std::vector<uint8_t> px(size_t(20 * 10 * 4), 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = 255, px[i + 3] = 255;  // green
    Texture* opaque = Texture::fromPixels(20, 10, px);
    px[3] = 0;  // one transparent pixel (top-left); the rest is as opaque as before
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) px[size_t((y * 20 + x) * 4 + 3)] = 0;  // right half clear
    Texture* holed = Texture::fromPixels(20, 10, px);
    opaque->retain();
    holed->retain();
    AutoreleasePool::drain();
    struct Case {
        const char* name;
        Texture* picture;
        uint8_t alpha;
        BlendMode blend;
        Color4B left, right;  // at (50, 50) and (150, 50) over blue
    };
    const Case cases[] = {
        {"opaque", opaque, 255, BlendMode::Normal, kGreen, kGreen},
        {"transparent half", holed, 255, BlendMode::Normal, kGreen, kBlue},
        {"opaque at half opacity", opaque, 128, BlendMode::Normal, {0, 128, 127, 255}, {0, 128, 127, 255}},
        {"opaque added", opaque, 255, BlendMode::Additive, {0, 255, 255, 255}, {0, 255, 255, 255}},
    };
    SoftwareFrame f(200, 100);
    const PixelMapping m = identity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList l;
        l.add(solid(Rect(0, 0, 200, 100), kBlue));
        TexturedQuad q = quad(c.picture, {0, 0}, {200, 0}, {200, 100}, {0, 100}, c.alpha);
        q.blend = c.blend;
        l.add(q);
        f.draw(l, m);
        for (auto [x, want] : {std::pair{50.0f, c.left}, std::pair{150.0f, c.right}}) {
            const Color4B p = at(f, m, x, 50);
            EXPECT_NEAR(p.r, want.r, 3) << x;
            EXPECT_NEAR(p.g, want.g, 3) << x;
            EXPECT_NEAR(p.b, want.b, 3) << x;
        }
    }
    opaque->release();
    holed->release();
}

// A frame that redraws only what changed since the last one must come out exactly as the
// whole frame would: each row draws `before` whole, then `after` in the parts damage() names,
// and compares every pixel with `after` drawn whole. The backdrop is a scaled picture of
// changing colours, so a part that sampled it even a pixel off would show.
TEST_F(Renderer, ChangedPartsDrawnAloneMatchTheWholeFrame) {
    std::vector<uint8_t> px(size_t(64 * 32 * 4));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[size_t((y * 64 + x) * 4)];
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 8), p[2] = uint8_t((x * y) % 256), p[3] = 255;
        }
    Texture* ramp = Texture::fromPixels(64, 32, px, "ramp");
    for (size_t i = 3; i < px.size(); i += 4) px[i] = uint8_t(i % 251);  // every alpha
    Texture* glass = Texture::fromPixels(64, 32, px, "glass");
    ramp->retain();
    glass->retain();
    AutoreleasePool::drain();

    const TextItem label = redHH(20, Size(60, 24), 2, {130, 10});
    auto glassAt = [&](float x, float y, float w = 50, float h = 30, uint8_t a = 200) {
        return quad(glass, {x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, a);
    };
    // Turned by `deg` about (cx, cy), or skewed sideways by `skew` units at its top.
    auto turned = [&](float cx, float cy, float deg, float skew = 0) {
        const float r = deg * float(M_PI) / 180, c = std::cos(r), s = std::sin(r);
        const Vec2 half[4] = {{-25, -15}, {25, -15}, {25 + skew, 15}, {-25 + skew, 15}};
        Vec2 p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = {cx + half[i].x * c - half[i].y * s, cy + half[i].x * s + half[i].y * c};
        return quad(glass, p[0], p[1], p[2], p[3], 220);
    };
    auto scene = [&](TexturedQuad moving, TextItem text, bool clipped = false, float clipX = 100) {
        DrawList l;
        l.add(quad(ramp, {0, 0}, {200, 0}, {200, 100}, {0, 100}));
        l.add(glassAt(60, 40, 80, 40, 128));  // under the moving picture where they meet
        if (clipped) {
            PushClip c;
            c.rect = Rect(clipX, 0, 60, 100);
            l.add(c);
        }
        l.add(moving);
        if (clipped) l.add(PopClip{});
        l.add(text);
        return l;
    };
    TextItem other = label;
    other.text = other.lines[0] = "HI";
    TexturedQuad big = glassAt(-10, -10, 220, 120);
    struct Case {
        const char* name;
        DrawList before, after;
        int parts;  // -1: the whole frame is drawn again
    };
    DrawList grown = scene(glassAt(20, 20), label);
    grown.add(solid(Rect(0, 0, 5, 5), kGreen));
    DrawList target = scene(glassAt(20, 20), label);
    target.add(BeginTarget{0});
    target.add(EndTarget{});
    DrawList targetMoved = scene(glassAt(22, 20), label);
    targetMoved.add(BeginTarget{0});
    targetMoved.add(EndTarget{});
    const Case cases[] = {
        // A fraction of a pixel that moves its whole-pixel place (at both mappings).
        {"a picture moves a fraction of a pixel", scene(glassAt(20, 20), label),
         scene(glassAt(20.6f, 20.3f), label), 1},
        // Less than its whole-pixel place shows: the same pixels, nothing to redraw.
        {"a picture moves less than a pixel shows", scene(glassAt(20, 20), label),
         scene(glassAt(20.02f, 19.98f), label), 0},
        {"a picture grows over another", scene(glassAt(20, 20), label), scene(glassAt(18, 17, 63, 41), label),
         1},
        {"a picture fades", scene(glassAt(20, 20), label), scene(glassAt(20, 20, 50, 30, 90), label), 1},
        {"a picture and a far label change", scene(glassAt(5, 60), label), scene(glassAt(7, 62), other), 2},
        {"a picture leaves the design area", scene(glassAt(170, 20), label), scene(glassAt(190, 20), label),
         1},
        {"a picture turns", scene(turned(50, 50, 20), label), scene(turned(50, 50, 23), label), 1},
        {"a skewed picture moves", scene(turned(50, 50, 0, 8), label), scene(turned(51.5f, 50, 0, 9), label),
         1},
        {"a picture moves inside a clip", scene(glassAt(90, 20), label, true),
         scene(glassAt(95, 25), label, true), 1},
        {"a clip moves", scene(glassAt(90, 20), label, true), scene(glassAt(90, 20), label, true, 110), -1},
        {"an item more", scene(glassAt(20, 20), label), grown, -1},
        {"a target in the list", target, targetMoved, -1},
        {"most of the frame changes", scene(glassAt(20, 20), label), scene(big, label), -1},
    };
    // Scaled by 1.37 with bars left and right, and 1:1.
    const PixelMapping mappings[] = {{300, 137, Rect(13, 0, 274, 137), 1.37f, 1.37f}, identity()};
    for (const PixelMapping& m : mappings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(m.width));
            SoftwareFrame inParts(m.width, m.height), whole(m.width, m.height);
            inParts.draw(c.before, m);
            std::vector<SDL_Rect> parts;
            const bool ok = inParts.renderer().damage(c.before, c.after, m, parts);
            if (c.parts < 0) {
                EXPECT_FALSE(ok);
                continue;
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(int(parts.size()), c.parts);
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(SDL_HasIntersection(&parts[i], &parts[j]));
            inParts.drawParts(c.after, m, parts);
            // Under the opaque backdrop no black goes first; in the bars beside it, it does.
            const auto inBars = std::count_if(parts.begin(), parts.end(), [&](const SDL_Rect& r) {
                return r.x < m.viewport.origin.x || r.x + r.w > m.viewport.origin.x + m.viewport.size.width;
            });
            EXPECT_EQ(inParts.renderer().stats().cleared, int(inBars));
            whole.draw(c.after, m);
            int differ = 0;
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x) differ += inParts.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differ, 0);
        }
    }
    ramp->release();
    glass->release();
}

// Uploading a picture costs its whole size: one that cannot show this frame (collapsed to no
// area, outside the clip, in a target nothing shows) is not uploaded until it does.
TEST_F(Renderer, OnlyPicturesThatShowAreUploaded) {
    Texture* other = halves(8, 8);
    auto inTarget = [&](Vec2 offset, float opacity) {
        DrawList l;
        l.add(BeginTarget{0});
        l.add(quad(tex, {0, 0}, {200, 0}, {200, 100}, {0, 100}));
        l.add(EndTarget{0});
        l.add(BeginTarget{1});
        l.add(quad(other, {0, 0}, {200, 0}, {200, 100}, {0, 100}));
        l.add(EndTarget{1});
        l.add(DrawTarget{0, {}, 1});
        l.add(DrawTarget{1, offset, opacity});
        return l;
    };
    DrawList collapsed, clipped;
    collapsed.add(quad(tex, {10, 10}, {10, 10}, {10, 10}, {10, 10}));
    PushClip c;
    c.rect = Rect(0, 0, 50, 50);
    clipped.add(c);
    clipped.add(quad(tex, {100, 60}, {150, 60}, {150, 90}, {100, 90}));
    clipped.add(PopClip{});
    struct Case {
        const char* name;
        DrawList list;
        size_t uploads;
        int targets;
        Color4B at150;  // the pixel at design (150, 50)
    };
    const Case cases[] = {
        {"collapsed to a point", collapsed, 0, 0, kBlack},
        {"outside the clip", clipped, 0, 0, kBlack},
        {"a target one screen away", inTarget({200, 0}, 1), 1, 1, kBlue},
        {"a target at opacity 0", inTarget({}, 0), 1, 1, kBlue},
        {"a target half in", inTarget({100, 0}, 1), 2, 2, kRed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SoftwareFrame f(200, 100);
        f.draw(k.list, identity());
        EXPECT_EQ(f.renderer().uploadedCount(), k.uploads);
        EXPECT_EQ(f.renderer().stats().targets, k.targets);
        EXPECT_EQ(at(f, identity(), 150, 50), k.at150);
    }
    other->release();
}

// A picture breathing in a loop (growing and shrinking through the same sizes) is stretched
// once per size: the second time round every size finds its copy. With copies kept 3 frames,
// each frame of every cycle stretched (and allocated) a copy anew.
TEST_F(Renderer, ABreathingPictureIsStretchedOncePerSize) {
    SoftwareFrame f(200, 100);
    std::vector<DrawList> cycle;
    for (int h = 20; h <= 40; ++h) {  // grows, then shrinks back: 21 sizes, 40 frames
        DrawList l;
        l.add(quad(tex, {10, 10}, {70, 10}, {70, 10 + float(h)}, {10, 10 + float(h)}));
        cycle.push_back(l);
    }
    for (int k = int(cycle.size()) - 2; k > 0; --k) cycle.push_back(cycle[size_t(k)]);
    for (const DrawList& l : cycle) f.draw(l, identity());
    const size_t sizes = f.renderer().scaledCount();
    EXPECT_EQ(sizes, 21u);
    const long made = f.renderer().scaledMade();
    for (int round = 0; round < 3; ++round)
        for (const DrawList& l : cycle) f.draw(l, identity());
    EXPECT_EQ(f.renderer().scaledMade(), made) << "a size of the cycle was stretched again";
    EXPECT_EQ(f.renderer().scaledCount(), sizes);
}

// The renderer's upload is the copy drawn from: a picture read from a file lets its own pixels
// go once uploaded (every picture on screen or kept for a later visit was in memory twice), and
// reads the file again when another renderer asks for them. A picture made from memory has no
// file to read back and keeps its pixels; a file replaced by one of another size is not taken.
TEST_F(Renderer, AnUploadedPictureFromAFileLetsItsOwnPixelsGo) {
    const std::string dir = ::testing::TempDir() + "kb_renderer_drop";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/halves.png";
    DrawList whole;
    whole.add(quad(tex, {0, 0}, {20, 0}, {20, 10}, {0, 10}));
    {
        SoftwareFrame source(20, 10);
        source.draw(whole, identity(20, 10));
        std::string error;
        ASSERT_TRUE(source.savePng(file, error)) << error;
    }
    EXPECT_TRUE(tex->holdsPixels());

    Texture* t = Texture::loadPng(file);
    ASSERT_NE(t, nullptr);
    t->retain();
    AutoreleasePool::drain();
    EXPECT_TRUE(t->holdsPixels());
    DrawList l;
    l.add(quad(t, {100, 50}, {120, 50}, {120, 60}, {100, 60}));
    SoftwareFrame a(200, 100), b(200, 100);
    a.draw(l, identity());
    EXPECT_FALSE(t->holdsPixels());
    b.draw(l, identity());  // another renderer: the file is read again
    for (SoftwareFrame* f : {&a, &b}) {
        EXPECT_EQ(at(*f, identity(), 103, 55), kRed);
        EXPECT_EQ(at(*f, identity(), 117, 55), kBlue);
    }
    EXPECT_EQ(t->memoryBytes(), 20u * 10u * 4u);  // still what it costs, wherever it is held

    // Replaced by a picture of another size: nothing of it is taken, one line says so.
    {
        SoftwareFrame other(30, 10);
        std::string error;
        ASSERT_TRUE(other.savePng(file, error)) << error;
    }
    Log::clear();
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(20 * 10 * 4, 0));
    EXPECT_EQ(Log::lines().size(), 1u);
    t->release();
    std::filesystem::remove_all(dir);
}

}  // namespace

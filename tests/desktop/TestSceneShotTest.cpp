// The desktop renderer's showcase, taken headless through the driver's screenshot hook: a
// gradient, a sprite skewed 45 degrees, an outlined label, a clipped sprite and a half-filled
// progress bar. The PNG is written to the build folder (docs/ keeps a copy) and read back.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "BuildPaths.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/sdl/SoftwareFrame.h"

namespace {

using namespace eng;

Texture* plain(int w, int h, Color4B c, Color4B stripe) {
    std::vector<uint8_t> px(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B k = (y < h / 2) ? c : stripe;  // two bands, like a flag
            uint8_t* p = &px[size_t((y * w + x) * 4)];
            p[0] = k.r, p[1] = k.g, p[2] = k.b, p[3] = k.a;
        }
    return Texture::fromPixels(w, h, std::move(px));
}

struct Shot {
    SDL_Surface* s = nullptr;
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    Color4B at(float dx, float dy) const {  // design point; 1:1 on a 1024 x 768 window
        const int x = int(dx), y = 767 - int(dy);
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        Uint8 r, g, b, a;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }
};

bool near(Color4B a, Color4B b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST(TestSceneShot, EveryNodeKindShowsWhereItShould) {
    Director::reset();
    View::reset();
    View::setWindowSize({1024, 768});
    View::setDesignResolution({1024, 768}, View::Policy::ShowAll);
    Log::setEchoToStderr(false);

    const Color4B top{30, 60, 140, 255}, bottom{150, 210, 250, 255};
    const Color4B red{220, 30, 40, 255}, white{255, 255, 255, 255}, green{40, 200, 70, 255};
    const Color4B orange{250, 140, 0, 255};
    Scene* scene = Scene::create();
    scene->addChild(GradientLayer::create(top, bottom, Vec2(0, -1)));  // from the top down

    Sprite* skewed = Sprite::createWithTexture(plain(150, 110, red, white));
    skewed->setPosition(220, 520);
    skewed->setRotationSkewX(45);
    scene->addChild(skewed);

    Label* title =
        Label::createWithFont("Kipra Bendera", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 72);
    title->setTextColor({255, 220, 0, 255});
    title->enableOutline({0, 0, 0, 255}, 5);
    title->setPosition(512, 690);
    scene->addChild(title);

    Node* stencil = Node::create();
    stencil->setContentSize({200, 120});
    stencil->setPosition(600, 420);
    ClippingNode* clip = ClippingNode::create(stencil);
    Sprite* clipped = Sprite::createWithTexture(plain(360, 260, orange, orange));
    clipped->setPosition(700, 480);
    clip->addChild(clipped);
    scene->addChild(clip);

    ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(plain(500, 40, green, green)));
    bar->setType(ProgressBar::Type::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setPosition(512, 150);
    scene->addChild(bar);

    Director::runFirstScene(scene);
    Director::frame(1.0 / 60);
    DrawList list;
    Director::buildDrawList(list);

    const std::string file = std::string(buildpaths::desktopShotDir) + "/desktop-test-scene.png";
    std::string error;
    ASSERT_TRUE(SoftwareFrame::screenshot(list, {1024, 768}, file, error)) << error;
    Shot shot;
    shot.s = IMG_Load(file.c_str());
    ASSERT_NE(shot.s, nullptr) << IMG_GetError();
    ASSERT_EQ(shot.s->w, 1024);
    ASSERT_EQ(shot.s->h, 768);

    // Gradient: the top colour above, the bottom colour below.
    EXPECT_TRUE(near(shot.at(20, 765), top, 6));
    EXPECT_TRUE(near(shot.at(20, 2), bottom, 6));

    // Skewed sprite: find its quad and probe inside the slanted left edge and just outside it.
    const TexturedQuad* q = nullptr;
    for (const auto& c : list.commands())
        if (auto* t = std::get_if<TexturedQuad>(&c); t && t->node == skewed) q = t;
    ASSERT_NE(q, nullptr);
    const Vec2 bl = q->corners[0], br = q->corners[1], tl = q->corners[3];
    EXPECT_GT(tl.x - bl.x, 50);  // really slanted
    const Vec2 inside = bl + (tl - bl) * 0.8f + (br - bl) * 0.1f;
    const Vec2 outside = Vec2(bl.x + 3, bl.y + (tl.y - bl.y) * 0.8f);
    EXPECT_TRUE(near(shot.at(inside.x, inside.y), red)) << "top band of the sprite";
    EXPECT_FALSE(near(shot.at(outside.x, outside.y), red)) << "left of the slanted edge";
    const Vec2 lower = bl + (tl - bl) * 0.2f + (br - bl) * 0.5f;
    EXPECT_TRUE(near(shot.at(lower.x, lower.y), white)) << "bottom band";

    // Clipped sprite: only inside the stencil's 200 x 120 at (600, 420).
    EXPECT_TRUE(near(shot.at(610, 430), orange));
    EXPECT_TRUE(near(shot.at(790, 530), orange));
    EXPECT_FALSE(near(shot.at(590, 480), orange));  // sprite there, stencil not
    EXPECT_FALSE(near(shot.at(700, 550), orange));

    // Progress bar at half: the bar spans x 262..762, the left half is drawn.
    EXPECT_TRUE(near(shot.at(300, 150), green));
    EXPECT_TRUE(near(shot.at(505, 150), green));
    EXPECT_FALSE(near(shot.at(520, 150), green));
    EXPECT_FALSE(near(shot.at(740, 150), green));

    // Outlined label: yellow fill and black outline around (512, 690).
    int fill = 0, edge = 0;
    for (int y = 640; y < 740; ++y)
        for (int x = 200; x < 824; ++x) {
            const Color4B p = shot.at(float(x), float(y));
            fill += near(p, {255, 220, 0, 255}, 30);
            edge += p.r < 20 && p.g < 20 && p.b < 20;
        }
    EXPECT_GT(fill, 2000);
    EXPECT_GT(edge, 1500);
    Director::reset();
    Log::setEchoToStderr(true);
}

TEST(TestSceneShot, RadialProgressFillsItsClockwiseSweep) {
    // A quarter and then three quarters of a radial bar centred at (200, 200), 200 units wide.
    const Color4B green{40, 200, 70, 255};
    const PixelMapping m{400, 400, Rect(0, 0, 400, 400), 1, 1};
    SoftwareFrame frame(400, 400);
    struct Case {
        float percent;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    for (const Case c : {Case{25, true, false, false, false}, Case{75, true, true, true, false}}) {
        ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(plain(200, 200, green, green)));
        bar->retain();
        bar->setType(ProgressBar::Type::Radial);
        bar->setPercentage(c.percent);
        bar->setPosition(200, 200);
        DrawList list;
        bar->visit(list, Affine::identity(), 255, Color3B{});
        frame.draw(list, m);
        EXPECT_GT(frame.renderer().stats().geometry, 0);
        auto green_at = [&](float x, float y) { return near(frame.pixel(int(x), 399 - int(y)), green); };
        EXPECT_EQ(green_at(260, 260), c.topRight) << c.percent;
        EXPECT_EQ(green_at(260, 140), c.bottomRight) << c.percent;
        EXPECT_EQ(green_at(140, 140), c.bottomLeft) << c.percent;
        EXPECT_EQ(green_at(140, 260), c.topLeft) << c.percent;
        bar->release();
    }
    // The bars were also handed to the pool when created; without a frame nothing drains it.
    AutoreleasePool::drain();
}

}  // namespace

#pragma once
// What the game scene tests share: the harness with the first interstitial already spent (so every
// request reaches the host), the games' draws back on rand(), and small readers of the scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SceneHarness.h"
#include "advertising/NuvikAds.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "games/GameRandom.h"

class GamesTest : public testing::Test {
  protected:
    void TearDown() override {
        GameRandom::reset();
        h.reset();
    }

    void makeHarness(const std::string& tag) {
        h = std::make_unique<SceneHarness>(tag);
        NuvikAds::_isFirstAd = false;
        GameRandom::reset();
    }

    static eng::Vec2 centre(const eng::Node* n) {
        const eng::Rect b = n->worldBoundingBox();
        return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    }
    // Positions reached by moves carry float rounding.
    static void expectAt(const eng::Node* n, eng::Vec2 want) {
        EXPECT_NEAR(n->position().x, want.x, 0.01);
        EXPECT_NEAR(n->position().y, want.y, 0.01);
    }
    static std::string picture(const eng::Node* n) {
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s ? s->file() : "";
    }
    static int count(const std::string& method) {
        int n = 0;
        for (const std::string& m : SceneHarness::hostMethods()) n += m == method;
        return n;
    }
    // Frames until `done` holds (at most `limit` seconds); whether it did.
    template <class F>
    bool waitFor(F done, double limit = 5.0) {
        const double end = h->since() + limit;
        while (!done()) {
            if (h->since() > end) return false;
            h->frames(1);
        }
        return true;
    }
    static std::vector<eng::Json> scenes() { return SceneHarness::events("scene"); }

    std::unique_ptr<SceneHarness> h;
};

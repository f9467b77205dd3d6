/*
 * Plays a farewell that ends by itself: init puts the backdrop and a character on the layer, and
 * playOpening grows the character, lets it wave and starts the timer that calls exitApp. The timer
 * runs apart from the animation, so the app is told to exit at the same moment even when the sheet
 * could not be loaded.
 */
#include "menus/SceneBye.h"

#include <vector>

#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/core/Actions.h"
#include "engine/core/FrameAnimation.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/TextureCache.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

namespace {
// The sheet holds four waving poses of 330 x 350 in two rows, counted from the top-left.
constexpr float kFrameW = 330, kFrameH = 350;

// Poses count from 1. For n = 3 the index is 2: column 2 % 2 = 0 and row 2 / 2 = 1, so the frame
// starts at (0, 350).
eng::SpriteFrame* pose(eng::Texture* sheet, int n) {
    const int i = n - 1;
    return eng::SpriteFrame::create(
        sheet, eng::Rect(float(i % 2) * kFrameW, float(i / 2) * kFrameH, kFrameW, kFrameH));
}
}  // namespace

eng::Scene* SceneBye::scene() {
    return SceneFramework::wrap<SceneBye>();
}

bool SceneBye::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneBye");

    backdrop = NuvikRes::createSprite("BackdropMenu.png", false);
    if (!backdrop) backdrop = eng::Sprite::create();
    backdrop->setPosition(512, 384);
    addChild(backdrop, 0);

    SceneFramework::listen(this);

    byeSheet = eng::TextureCache::load(NuvikRes::respath + "gfx/KipraBye.png");
    if (byeSheet) {
        chara = eng::Sprite::createWithFrame(pose(byeSheet, 1));
    } else {
        // The farewell still ends the app without its picture.
        eng::Log::print("HILANG %s", (NuvikRes::respath + "gfx/KipraBye.png").c_str());
        chara = eng::Sprite::create();
    }
    chara->setPosition(512, 384);
    // Starts unseen, for playOpening to scale up.
    chara->setScale(0);
    addChild(chara, 0);

    playOpening();
    return true;
}

bool SceneBye::touchBegan(eng::Touch&) {
    return true;
}
void SceneBye::touchMoved(eng::Touch&) {}
void SceneBye::touchEnded(eng::Touch&) {}
void SceneBye::keyReleased(int) {}

void SceneBye::playOpening() {
    // Silent whether or not the scene that led here stopped the music.
    NuvikAudio::stopBackgroundMusic();
    NuvikAudio::playEffect("sfx/bye", NuvikAudio::_effectVol, false, false);
    // Growing takes 0.5 s and two rounds of four poses at 0.1 s take 0.8 s, so the wave is over at
    // 1.3 s, 0.7 s before the exit.
    std::vector<eng::Action*> wave{eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))};
    if (byeSheet) {
        std::vector<eng::SpriteFrame*> frames;
        for (int round = 0; round < 2; ++round)
            for (int n = 1; n <= 4; ++n) frames.push_back(pose(byeSheet, n));
        wave.push_back(eng::Animate::create(eng::FrameAnimation::create(frames, 0.1f, 1)));
    }
    chara->runAction(eng::Sequence::create(wave));
    SceneFramework::after(this, 2.0f, [this] { exitApp(); });
}

// These three steps are empty because the timer goes straight to exitApp.
void SceneBye::afterOpening() {}
void SceneBye::playClosing() {}
void SceneBye::afterClosing() {}

void SceneBye::exitApp() {
    GlobalVar::jniExitApp();
}

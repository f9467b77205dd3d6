/*
 * Makes pictures and buttons that callers can position and add without testing for null, since an
 * empty sprite takes the place of a missing one. leaveGame() is the shared way out of a game: it
 * stops the scene and its sounds first, and only then starts the theme and replaces the scene.
 */
#include "games/GameNodes.h"

#include "app/GlobalVar.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Transition.h"
#include "engine/platform/SettingsStore.h"
#include "games/ScenePilihPermainan.h"
#include "games/SceneResult.h"
#include "games/StarRule.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "services/NuvikAudio.h"

eng::Sprite* GameNodes::sprite(const std::string& name) {
    eng::Sprite* s = NuvikRes::createSprite(name, false);
    return s ? s : eng::Sprite::create();
}

eng::Sprite* GameNodes::spriteAt(const std::string& path) {
    eng::Sprite* s = eng::Sprite::create(path);
    if (s) return s;
    eng::Log::print("HILANG %s", path.c_str());
    return eng::Sprite::create();
}

eng::ImageButton* GameNodes::button(const std::string& name, NuvikRes::ButtonCallback callback) {
    eng::ImageButton* b = NuvikRes::createButton(name, callback, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create(), nullptr, nullptr, callback);
}

eng::Label* GameNodes::label(const std::string& text, float size, float width, float height, bool middle) {
    eng::Label* l =
        NuvikRes::createLabelTTF(text, "fonts/Dimbo.ttf", size, {width, height}, eng::HAlign::Center,
                                 middle ? eng::VAlign::Center : eng::VAlign::Top);
    l->setTextColor({147, 61, 2});
    return l;
}

int GameNodes::play(const std::string& sound) {
    return NuvikAudio::playEffect(sound, NuvikAudio::_effectVol, false, false);
}

void GameNodes::leaveGame(eng::Layer* scene, int nextScene, int game, int score, const char* highKey) {
    GlobalVar::layerCleanup(scene);
    NuvikAudio::stopAllEffects();
    NuvikAudio::stopBackgroundMusic();
    // The theme comes after both stops, because a stop after it could silence it again.
    NuvikAudio::playMainTheme();
    // A value other than 0 or 1 replaces no scene, although this one has already been stopped.
    if (nextScene == 0) {
        eng::Director::replaceScene(ScenePilihPermainan::scene(), eng::Transition::tilesBottomLeft(0.5f));
    } else if (nextScene == 1) {
        // These values are set before SceneResult::scene() builds the scene, so they are in place
        // for it. A missing best score counts as 0.
        GlobalVar::resultsGame = game;
        GlobalVar::resultsScore = score;
        GlobalVar::resultsStar = StarRule::stars(score, eng::SettingsStore::getInt(highKey, 0));
        eng::Director::replaceScene(SceneResult::scene());
    }
}

/*
 * Holds a sound path and two flags and plays the sound through the global playEffect when
 * performed; clone and reverse build a fresh action from the same values.
 */
#include "services/PlayEffect.h"

#include "services/NuvikAudio.h"

PlayEffect* PlayEffect::create(const std::string& path, bool loop, bool directPath) {
    auto* action = new PlayEffect();
    action->initData(path, loop, directPath);
    action->autorelease();
    return action;
}

PlayEffect::~PlayEffect() = default;

bool PlayEffect::initData(const std::string& path, bool loop, bool directPath) {
    path_ = path;
    loop_ = loop;
    directPath_ = directPath;
    return true;
}

PlayEffect* PlayEffect::clone() const {
    return create(path_, loop_, directPath_);
}

// Playing a sound has no opposite: the reverse plays it too.
PlayEffect* PlayEffect::reverse() const {
    return clone();
}

// The time is ignored, so every call plays the sound again.
void PlayEffect::update(float /*time*/) {
    ::playEffect(path_, loop_, directPath_);
}

void PlayEffect::perform() {
    update(1.0f);
}

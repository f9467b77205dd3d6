/*
 * Gives the driver tests a screen with known timings and counters. SceneProbe::scene() builds the
 * layer, whose init() ends by starting the opening. A tap or the back key then reaches
 * ButtonBackCallback, which passes through playClosing and afterClosing to SceneProbeNext. The
 * frozen flag guards that path, so one visit takes one press.
 */
#pragma once
// Two small screens built the way the game's screens are: a factory, a set-up that ends in the
// opening, a frozen flag, a back button whose callback picks the next screen and starts the
// closing, and a closing that replaces the running scene through a transition.
#include "engine/core/Engine.h"

class SceneProbeNext : public eng::Layer {
  public:
    static eng::Scene* scene() {
        eng::Scene* s = eng::Scene::create();
        auto* layer = eng::make<SceneProbeNext>();
        layer->init();
        layer->setTag(1);
        s->addChild(layer);
        return s;
    }
};

class SceneProbe : public eng::Layer {
  public:
    static constexpr float kOpening = 1.0f;
    static constexpr float kClosing = 0.3f;

    static eng::Scene* scene() {
        eng::Scene* s = eng::Scene::create();
        auto* layer = eng::make<SceneProbe>();
        // A failed init gives a scene without the layer, so a lookup by tag 1 finds nothing.
        if (!layer->init()) return s;
        layer->setTag(1);
        s->addChild(layer);
        return s;
    }

    bool init() override {
        if (!eng::Layer::init()) return false;
        frozen = false;
        nextScene = 0;
        // Four bytes per pixel: 80 * 80 * 4 = 25600.
        auto* tex = eng::Texture::fromPixels(80, 80, std::vector<uint8_t>(80 * 80 * 4, 200));
        buttonBack =
            eng::ImageButton::create(eng::Sprite::createWithTexture(tex), eng::Sprite::createWithTexture(tex),
                                     nullptr, [this](eng::Node* sender) { ButtonBackCallback(sender); });
        buttonBack->setPosition(60, 700);
        // At scale 0 the button can be neither tapped nor focused until the opening grows it.
        buttonBack->setScale(0);
        menu = eng::ButtonGroup::create({buttonBack});
        addChild(menu, 1);
        auto* keys = eng::KeyListener::create();
        keys->onReleased = [this](int code) {
            if (code == eng::kKeyBack) ButtonBackCallback(buttonBack);
        };
        eng::EventDispatcher::addKeyListener(keys, this);
        playOpening();
        return true;
    }

    void playOpening() {
        frozen = true;
        // 0.5 s of delay and 0.5 s of growth add up to kOpening, so the button is full size when
        // the freeze lifts. Change them together.
        buttonBack->runAction(eng::Sequence::create(
            {eng::Delay::create(0.5f), eng::Ease::backOut(eng::ScaleTo::create(0.5f, 1.0f))}));
        runAction(eng::Sequence::create(
            {eng::Delay::create(kOpening), eng::Call::create([this](eng::Node*) { afterOpening(); })}));
    }
    void afterOpening() { frozen = false; }
    void ButtonBackCallback(eng::Node*) {
        // playClosing freezes again, so a second press stops here and is not counted.
        if (frozen) return;
        ++presses;
        nextScene = 1;
        playClosing();
    }
    void playClosing() {
        frozen = true;
        buttonBack->runAction(eng::ScaleTo::create(kClosing, 0.0f));
        runAction(eng::Sequence::create(
            {eng::Delay::create(kClosing), eng::Call::create([this](eng::Node*) { afterClosing(); })}));
    }
    void afterClosing() {
        // Runs from the layer's own sequence and ends what is left of it before the scene is
        // replaced.
        stopAllActions();
        if (nextScene == 1) eng::Director::replaceScene(SceneProbeNext::scene(), eng::Transition::fade(0.5f));
    }

    bool frozen = false;
    int nextScene = 0;
    int presses = 0;
    eng::ButtonGroup* menu = nullptr;
    eng::ImageButton* buttonBack = nullptr;
};

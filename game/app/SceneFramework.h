#pragma once
// What every scene class repeats, kept in one place so the scenes stay alike:
//  - wrap<T>(): the static scene() factories' body: a plain engine scene holding one freshly set-up
//    instance of the scene class, tagged 1;
//  - listen(self): one swallowing single-touch listener and one key listener, attached to the
//    scene's own layer so they go away with it, calling the scene's touchBegan / touchMoved /
//    touchEnded / keyReleased;
//  - navigate(self, target): the order every navigation button follows: set nextScene, start the
//    closing, then the touch sound (after the closing, because a closing that replaces the scene at
//    once stops every effect, and the touch must be heard over the transition);
//  - after(self, seconds, fn): a delay then a call, run on the scene itself (openings and closings);
//  - a scene class with `eng::Node* firstFocus()` names its first focus target: what a child came
//    to the scene for (wrap hands it to the scene's focus); focusOf(self) is that focus.
// Scene members keep their own names in each class (frozen, nextScene, playOpening, ...); these
// templates only call them.
#include <functional>

#include "engine/base/Log.h"
#include "engine/core/Actions.h"
#include "engine/core/Create.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/core/KeyListener.h"
#include "engine/core/Scene.h"
#include "engine/core/TouchListener.h"
#include "services/NuvikAudio.h"

class SceneFramework {
  public:
    SceneFramework() = delete;

    static constexpr int kSceneTag = 1;

    template <class T>
    static eng::Scene* wrap() {
        eng::Scene* scene = eng::Scene::create();
        T* layer = eng::make<T>();
        // Set-up fails only when the engine layer itself cannot initialise; the app has no way
        // to recover from that, so the empty scene is run rather than nothing.
        if (!layer->init()) {
            eng::Log::print("%s: set-up failed", layer->className().c_str());
            return scene;
        }
        layer->setTag(kSceneTag);
        scene->addChild(layer);
        if constexpr (requires { layer->firstFocus(); })
            scene->focus().setFirst([layer] { return layer->firstFocus(); });
        return scene;
    }

    template <class T>
    static void listenTouches(T* self) {
        eng::TouchListener* touch = eng::TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onBegan = [self](eng::Touch& t) { return self->touchBegan(t); };
        touch->onMoved = [self](eng::Touch& t) { self->touchMoved(t); };
        touch->onEnded = [self](eng::Touch& t) { self->touchEnded(t); };
        eng::EventDispatcher::addTouchListener(touch, self);
    }

    template <class T>
    static void listenKeys(T* self) {
        eng::KeyListener* keys = eng::KeyListener::create();
        keys->onReleased = [self](int code) { self->keyReleased(code); };
        eng::EventDispatcher::addKeyListener(keys, self);
    }

    template <class T>
    static void listen(T* self) {
        listenTouches(self);
        listenKeys(self);
    }

    template <class T>
    static void navigate(T* self, int target) {
        self->nextScene = target;
        self->playClosing();
        NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
    }

    static bool isBackKey(int code) { return code == eng::kKeyBack; }

    // The focus of the scene that holds `self`; nullptr while it is in none.
    static eng::FocusManager* focusOf(eng::Node* self) {
        for (eng::Node* n = self; n; n = n->parent())
            if (auto* scene = dynamic_cast<eng::Scene*>(n)) return &scene->focus();
        return nullptr;
    }

    static eng::Action* after(eng::Node* self, float seconds, std::function<void()> fn) {
        return self->runAction(eng::Sequence::create(
            {eng::Delay::create(seconds), eng::Call::create([fn = std::move(fn)](eng::Node*) { fn(); })}));
    }
};

#pragma once
// What the engine benchmarks start from: every engine holder reset, the design resolution set,
// an empty scene running.
#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"

inline eng::Scene* freshBenchScene() {
    eng::Director::reset();
    eng::Clock::reset();
    eng::EventStream::reset();
    eng::Log::setEchoToStderr(false);
    eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ShowAll);
    eng::Scene* scene = eng::Scene::create();
    eng::Director::runFirstScene(scene);
    return scene;
}

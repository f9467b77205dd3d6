#pragma once
// The more-apps page of the running scene, found by its class (the page carries no tag), or
// nullptr when another scene runs.
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "menus/SceneMore.h"

inline SceneMore* runningMore() {
    eng::Scene* s = eng::Director::runningScene();
    if (!s) return nullptr;
    for (eng::Node* c : s->children())
        if (auto* m = dynamic_cast<SceneMore*>(c)) return m;
    return nullptr;
}

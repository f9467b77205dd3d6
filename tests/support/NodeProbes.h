#pragma once
// Small looks at nodes that the scene suites share: which picture a sprite or button shows (its
// file name, as the screens' tables name them), where a node's middle is on the screen (to tap
// it), and a stand-in for a scene of another folder (named like it, so the scene events say
// where a scene went).
#include <string>

#include "engine/core/ImageButton.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

inline std::string pictureOf(const eng::Node* n) {
    auto* s = dynamic_cast<const eng::Sprite*>(n);
    if (!s) return "";
    return s->file().substr(s->file().rfind('/') + 1);
}

inline std::string buttonPicture(const eng::ImageButton* b) {
    return pictureOf(b->normalImage());
}

inline eng::Vec2 centre(const eng::Node* n) {
    const eng::Rect r = n->worldBoundingBox();
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

inline eng::Scene* standInScene(const char* name) {
    eng::Scene* s = eng::Scene::create();
    s->setName(name);
    eng::Layer* l = eng::Layer::create();
    l->setTag(1);
    s->addChild(l);
    return s;
}

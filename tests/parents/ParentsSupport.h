#pragma once
// Small look-ups shared by the parents' area tests: which picture a node shows, where a node's
// centre lies on the screen, and the scene events since the last clear.
#include <string>
#include <vector>

#include "engine/base/EventStream.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Node.h"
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

struct SceneChange {
    std::string name;
    std::string transition;
    double duration;
};

inline std::vector<SceneChange> sceneChanges() {
    std::vector<SceneChange> out;
    for (const eng::Json& e : eng::EventStream::recorded("scene"))
        out.push_back({e.value("name", ""), e.value("transition", ""), e.value("duration", 0.0)});
    return out;
}

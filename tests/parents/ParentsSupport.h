#pragma once
// Small look-ups shared by the parents' area tests: which picture a node shows, where a node's
// centre lies on the screen, and the scene events since the last clear.
#include <string>
#include <vector>

#include "NodeProbes.h"
#include "engine/base/EventStream.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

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

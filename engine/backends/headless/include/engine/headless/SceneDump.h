#pragma once
// The running scene tree as JSON: per node class, name, tag, x, y (world position of its anchor
// point), sx, sy, rotation, opacity, visible, z, box (world bounding box [x, y, w, h]),
// picture (texture file) or text, and children.
#include "engine/base/EventStream.h"

namespace eng {

class Node;

class SceneDump {
  public:
    static Json node(const Node* n);
    // {"scene":NAME,"nodes":[...]} of the running scene (nodes = the scene's children).
    static Json runningScene();
};

}  // namespace eng

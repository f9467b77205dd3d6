#pragma once
// A full-screen node (content size = the visible area, anchor at its bottom-left corner) that
// screens derive from; it receives touches and keys through listeners attached to it.
#include "engine/core/Node.h"

namespace eng {

class Layer : public Node {
  public:
    Layer();
    static Layer* create();
    // Subclasses extend this; it sizes the layer to the visible area. Returns false on failure.
    virtual bool init();
};

}  // namespace eng

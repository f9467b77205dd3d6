#pragma once
// A label's font as one record: the font file (under the resource root), its size and an
// optional outline.
#include <string>

#include "engine/core/Color.h"

struct FontConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;  // 0 = no outline
    eng::Color4B outlineColor{0, 0, 0, 255};
};

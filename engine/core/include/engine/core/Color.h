#pragma once
// Colours with 8-bit channels: Color3B for tints (opacity is separate on nodes), Color4B where
// an alpha travels with the colour (layers, text, draw items).
#include <cstdint>

namespace eng {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace eng

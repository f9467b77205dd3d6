#pragma once
// Colours with 8-bit channels: Color3B for tints (opacity is separate on nodes), Color4B where
// an alpha travels with the colour (layers, text, draw items).
#include <cstdint>

namespace eng {

// Constructors rather than bare aggregates, so Color3B(0, 0, 0) also compiles where
// parenthesised aggregate initialisation is not supported (clang before 16).
struct Color3B {
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace eng

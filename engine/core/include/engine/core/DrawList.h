#pragma once
// What one frame shows, as a flat list of renderer-neutral commands in world (design) space,
// in painter's order. The headless backend keeps it for tests; the desktop backend turns each
// command into renderer calls. Corners are always bottom-left, bottom-right, top-right,
// top-left of the item as transformed (skew and rotation included).
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

class Texture;
class Node;

enum class BlendMode { Normal, Additive };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TexturedQuad {
    const Texture* texture = nullptr;
    Vec2 corners[4];
    Vec2 uv[4];     // texture coordinates in [0, 1], v = 0 at the top row of the image
    Color4B color;  // tint and opacity (alpha)
    BlendMode blend = BlendMode::Normal;
    const Node* node = nullptr;  // the node that drew it (tests, debugging); never owned
    bool operator==(const TexturedQuad&) const = default;
};

struct SolidQuad {
    Vec2 corners[4];
    Color4B color;
    BlendMode blend = BlendMode::Normal;
    bool operator==(const SolidQuad&) const = default;
};

struct GradientQuad {
    Vec2 corners[4];
    Color4B colors[4];  // per corner, same order as corners
    bool operator==(const GradientQuad&) const = default;
};

// Text laid out inside `box` (local units, origin bottom-left), placed by `transform`.
struct TextItem {
    std::string fontFile;  // resolved path of the TrueType file actually used
    float fontSize = 0;
    std::string text;
    std::vector<std::string> lines;  // the text as wrapped to the box (top line first)
    Size box;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Color4B color;
    Color4B outlineColor;
    float outlineWidth = 0;  // 0 = no outline
    Affine transform;
    const Node* node = nullptr;
    bool operator==(const TextItem&) const = default;
};

// Children drawn until the matching PopClip show only inside `rect` (world, axis-aligned).
// `corners` is the stencil's real outline for renderers that can mask a rotated shape.
struct PushClip {
    Rect rect;
    Vec2 corners[4];
    bool inverted = false;
    bool operator==(const PushClip&) const = default;
};
struct PopClip {
    bool operator==(const PopClip&) const = default;
};

// Transitions: items between BeginTarget and EndTarget go into an off-screen target of the
// window's design size; DrawTarget shows a target with an offset and an opacity; DrawTiles
// shows it in tiles, each with its own opacity.
struct BeginTarget {
    int id = 0;
    bool operator==(const BeginTarget&) const = default;
};
struct EndTarget {
    int id = 0;
    bool operator==(const EndTarget&) const = default;
};
struct DrawTarget {
    int id = 0;
    Vec2 offset;
    float opacity = 1;  // 0..1
    bool operator==(const DrawTarget&) const = default;
};
struct Tile {
    Rect rect;  // design space; the same part of the target is shown there
    float opacity = 1;
    bool operator==(const Tile&) const = default;
};
struct DrawTiles {
    int id = 0;
    std::vector<Tile> tiles;
    bool operator==(const DrawTiles&) const = default;
};

using DrawCommand = std::variant<TexturedQuad, SolidQuad, GradientQuad, TextItem, PushClip, PopClip,
                                 BeginTarget, EndTarget, DrawTarget, DrawTiles>;

class DrawList {
  public:
    void clear() { commands_.clear(); }
    template <class T>
    void add(T&& item) {
        commands_.emplace_back(std::in_place_type<std::decay_t<T>>, std::forward<T>(item));
    }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }
    // Counts of one command type (tests).
    template <class T>
    size_t count() const {
        size_t n = 0;
        for (const auto& c : commands_) n += std::holds_alternative<T>(c) ? 1 : 0;
        return n;
    }
    // The visible area the list was built for (design units).
    void setViewSize(Size s) { viewSize_ = s; }
    Size viewSize() const { return viewSize_; }
    // Same commands with the same values: the frame would look the same.
    bool operator==(const DrawList&) const = default;

  private:
    std::vector<DrawCommand> commands_;
    Size viewSize_;
};

}  // namespace eng

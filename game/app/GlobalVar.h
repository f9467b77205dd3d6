#pragma once
// The few values the whole app shares (visible size and its offset from the design size, the
// voice language, the result a finished game hands to the result scene) and the small layout,
// text and random helpers the scenes and the promotion panels use. Static members only; the
// host calls (jni...) come from GlobalVarBridge.
#include <cstdint>
#include <string>

#include "app/GlobalVarBridge.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {
class ImageButton;
class Label;
class Node;
class Sprite;
}  // namespace eng

class GlobalVar : public GlobalVarBridge {
  public:
    GlobalVar() = delete;

    // Written once by start-up: the visible size in design units, and
    // ((width - 1024) / 2, (height - 768) / 2), which the splash and the side panel add to their
    // design positions to centre on a screen of another shape.
    static eng::Size winSize;
    static eng::Vec2 relativeSize;
    // Voice language: 0 Indonesian, 1 English. Mirrors the stored "USER_LANG".
    static int32_t language;
    // Which game produced the current result (1 memory game, 2 quick quiz), its score and stars.
    static int32_t resultsGame;
    static int32_t resultsScore;
    static int32_t resultsStar;

    static int getLanguage();
    static void setLanguage(int value);
    // The language for this run only (the launcher's --lang): sets `language` and stores nothing;
    // getLanguage() then answers it instead of loading the stored value over it.
    static void setRunLanguage(int value);

    // value with leading zeros up to `digits` (1..6); any other digits leave the label alone.
    static void setLabelWithValue(eng::Label* label, int value, int digits);
    // "mm:ss" with at least two digits each.
    static void setLabelTimer(eng::Label* label, int seconds);
    // Moves the anchor point without moving the node on screen.
    static void setAnchor(eng::Node* node, eng::Vec2 anchor);

    // Adds child to parent and converts its position: centred = a position relative to the
    // parent's centre; not centred = a position in the parent's own parent's space.
    static void addChildFromParent(eng::Node* child, eng::Node* parent, bool centred);
    // The centred form, then the child's z-order.
    static void addChildFromParent(eng::Node* child, eng::Node* parent, int z);
    // At the parent's centre plus the child's own position plus (dx, dy).
    static void addChildFromParent(eng::Node* child, eng::Node* parent, float dx, float dy);

    // Decorates a button's normal, pressed and disabled images with one node each. keepPlace
    // false: all three at the button's centre plus (dx, dy); true: each keeps its position
    // relative to the button's centre as seen from the button's parent.
    static void addChildNodeToButton(eng::Node* normalNode, eng::Node* pressedNode, eng::Node* disabledNode,
                                     eng::ImageButton* button, bool keepPlace, float dx, float dy);
    // The same with the label (or sprite) and two copies of it.
    static void addChildNodeToButton(eng::Label* label, eng::ImageButton* button, bool keepPlace, float dx,
                                     float dy);
    static void addChildNodeToButton(eng::Sprite* sprite, eng::ImageButton* button, bool keepPlace, float dx,
                                     float dy);

    // The node's bounding box with its origin kept and its size multiplied by s.
    static eng::Rect cloneBoundingBoxWithScale(eng::Node* node, float s);
    // Origin moved by (ox, oy), width times sx, height times sy.
    static eng::Rect cloneBoundingBoxWithScale(eng::Node* node, float sx, float sy, float ox, float oy);

    // Stops the actions and timers of a layer and of its direct children (not grandchildren).
    static void layerCleanup(eng::Node* layer);

    // In-place shuffle drawing from the C library's rand(); nothing is drawn for count < 2.
    static void shuffle(int* values, unsigned count);
    // Uniform in [min, max] from the shared random engine.
    static int getRandom(int min, int max);
    // One capital letter "A".."Z" at a uniform index in [max(min, 0), min(max, 25)].
    static std::string getRandomHuruf(int min, int max);

    // Back to the values at program start (tests).
    static void reset();

  private:
    static bool runLanguage_;
};

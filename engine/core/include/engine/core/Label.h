#pragma once
// A text node. The font is a TrueType file (resolved through AssetPaths) or a system font name;
// a font that cannot be opened falls back to the system's sans-serif font. The label measures
// itself with FreeType on every backend: its content size is the box given (dimensions) or,
// without one, the measured text. With a box width, lines wrap at spaces to fit it.
//
// Shrink to fit: a label given a minimum font size (setShrinkToFit) whose text would overflow its
// box — a line wider than the box, or more lines than its height holds (one line always fits: a
// line a little taller than the box loses only the font's own gaps) — is laid out and drawn at
// the largest whole font size, down to that minimum, at which the text fits. The font size asked
// for stays what fontSize() answers, so a shorter text later comes back at full size. A label
// without a box, or a box side of 0, sets no limit on that side.
#include <string>

#include "engine/core/DrawList.h"
#include "engine/core/Node.h"

namespace eng {

class Label : public Node {
  public:
    Label();
    // dimensions (0, 0) = size to the text.
    static Label* createWithFont(const std::string& text, const std::string& fontFile, float fontSize,
                                 Size dimensions = {}, HAlign h = HAlign::Left, VAlign v = VAlign::Top);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       Size dimensions = {}, HAlign h = HAlign::Left, VAlign v = VAlign::Top);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    const std::string& fontFile() const { return fontFile_; }          // as given
    const std::string& resolvedFont() const { return resolvedFont_; }  // the file actually used
    float fontSize() const { return fontSize_; }
    void setFontSize(float s);
    // 0 (the default) turns shrinking off.
    void setShrinkToFit(float minFontSize);
    float shrinkMinFontSize() const { return shrinkMin_; }
    // The size the text is laid out and drawn at: fontSize(), or less when shrunk to fit.
    float shownFontSize() const { return shownFontSize_; }
    // The text as laid out does not fit the box: a line wider than it, or more lines than its
    // height holds (also after shrinking, when even the minimum does not fit).
    bool overflowsBox() const;
    void setDimensions(Size d);
    Size dimensions() const { return dimensions_; }
    void setAlignment(HAlign h, VAlign v);
    HAlign hAlign() const { return hAlign_; }
    VAlign vAlign() const { return vAlign_; }
    // The text's own colour (alpha included); the node's colour and opacity multiply it.
    void setTextColor(Color4B c) { textColor_ = c; }
    Color4B textColor() const { return textColor_; }
    void enableOutline(Color4B color, float width);
    void disableOutline() { outlineWidth_ = 0; }
    float outlineWidth() const { return outlineWidth_; }
    Color4B outlineColor() const { return outlineColor_; }
    // Size of the text itself (before the box), from the font's metrics.
    Size textSize() const { return textSize_; }
    // The lines after wrapping.
    const std::vector<std::string>& lines() const { return lines_; }

    void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) override;

  private:
    void relayout();
    void layoutAt(float size);

    std::string text_, fontFile_, resolvedFont_;
    float fontSize_ = 12;
    float shrinkMin_ = 0;
    float shownFontSize_ = 12;
    Size dimensions_;
    HAlign hAlign_ = HAlign::Left;
    VAlign vAlign_ = VAlign::Top;
    Color4B textColor_;
    Color4B outlineColor_{0, 0, 0, 255};
    float outlineWidth_ = 0;
    Size textSize_;
    std::vector<std::string> lines_;
};

}  // namespace eng

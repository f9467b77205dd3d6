#include "engine/core/Label.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/FontMetrics.h"
#include "engine/core/TextScript.h"

namespace eng {
namespace {

// A word cut where a line may break inside it with no space.
std::vector<std::string> pieces(const std::string& word) {
    std::vector<std::string> out(1);
    uint32_t before = 0;
    for (size_t i = 0; i < word.size();) {
        const size_t start = i;
        const uint32_t cp = TextScript::nextCodePoint(word, i);
        if (start > 0 && TextScript::mayBreakBetween(before, cp)) out.emplace_back();
        out.back().append(word, start, i - start);
        before = cp;
    }
    return out;
}

}  // namespace

Label::Label() {
    setAnchor({0.5f, 0.5f});
}

Label* Label::createWithFont(const std::string& text, const std::string& fontFile, float fontSize,
                             Size dimensions, HAlign h, VAlign v) {
    auto* l = new Label();
    l->autorelease();
    l->text_ = text;
    l->fontFile_ = fontFile;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->resolvedFont_ = FontMetrics::pick(fontFile);
    if (!fontFile.empty() && l->resolvedFont_ != AssetPaths::resolve(fontFile) &&
        l->resolvedFont_ != fontFile)
        Log::print("Label: font %s %s, using %s", AssetPaths::resolve(fontFile).c_str(),
                   FontMetrics::whyNot(AssetPaths::resolve(fontFile)).c_str(),
                   l->resolvedFont_.empty() ? "estimates" : l->resolvedFont_.c_str());
    l->relayout();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   Size dimensions, HAlign h, VAlign v) {
    auto* l = new Label();
    l->autorelease();
    l->text_ = text;
    l->fontFile_ = fontName;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    // A system font is asked for by name; a file of that name (under the assets) serves too,
    // anything else is the system's sans-serif.
    l->resolvedFont_ = FontMetrics::pick(fontName);
    l->relayout();
    return l;
}

void Label::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float s) {
    fontSize_ = s;
    relayout();
}

void Label::setShrinkToFit(float minFontSize) {
    // Zero or less switches shrinking off, and relayout then goes back to the full font size.
    shrinkMin_ = minFontSize > 0 ? minFontSize : 0;
    relayout();
}

void Label::setDimensions(Size d) {
    dimensions_ = d;
    relayout();
}

// No relayout is needed: alignment changes neither the lines nor the measured size and is passed
// on when drawing.
void Label::setAlignment(HAlign h, VAlign v) {
    hAlign_ = h;
    vAlign_ = v;
}

void Label::enableOutline(Color4B color, float width) {
    outlineColor_ = color;
    outlineWidth_ = width;
}

bool Label::overflowsBox() const {
    // Measured widths are sums of rounded advances: a hair over the box is not an overflow.
    constexpr float kSlack = 0.01f;
    if (dimensions_.width > 0 && textSize_.width > dimensions_.width + kSlack) return true;
    if (dimensions_.height <= 0 || lines_.empty()) return false;
    // Too many lines, not a line taller than the box: a line's height holds the font's gaps
    // above and below the letters, so one line in a box a little lower than that (size 30 in a
    // box 30 high, line height 35) cuts nothing off, and shrinking it only made it smaller.
    const float lineHeight = textSize_.height / float(lines_.size());
    const size_t fit = std::max<size_t>(1, size_t((dimensions_.height + kSlack) / lineHeight));
    return lines_.size() > fit;
}

void Label::relayout() {
    float size = fontSize_;
    layoutAt(size);
    if (shrinkMin_ > 0 && !text_.empty()) {
        // Whole sizes, one step at a time from the top: the first that fits is the largest, and
        // the renderer keeps few distinct sizes of a font.
        const float smallest = std::min(shrinkMin_, fontSize_);
        while (overflowsBox() && size > smallest) {
            // From 20.5 with a minimum of 18 the sizes tried are 20, 19 and 18. Text that still
            // overflows at the minimum keeps that size.
            size = std::max(smallest, std::ceil(size) - 1);
            layoutAt(size);
        }
    }
    shownFontSize_ = size;
    // A fixed dimension wins on its own axis, even when the text is larger; a free axis follows
    // the text.
    Size content = textSize_;
    if (dimensions_.width > 0) content.width = dimensions_.width;
    if (dimensions_.height > 0) content.height = dimensions_.height;
    setContentSize(content);
}

void Label::layoutAt(float size) {
    lines_.clear();
    const float maxWidth = dimensions_.width;
    std::string paragraph;
    std::istringstream in(text_);
    float widest = 0;
    auto measure = [&](const std::string& s) { return FontMetrics::lineWidth(resolvedFont_, size, s); };
    while (std::getline(in, paragraph)) {
        if (maxWidth <= 0) {
            lines_.push_back(paragraph);
            continue;
        }
        // Greedy wrapping at spaces, and inside a word where its script breaks without one
        // (Chinese, Japanese); a piece wider than the box stays on its own line.
        std::string line;
        std::istringstream words(paragraph);
        std::string word;
        bool any = false;
        while (words >> word) {
            any = true;
            const std::vector<std::string> parts = pieces(word);
            for (size_t k = 0; k < parts.size(); ++k) {
                const std::string candidate = line.empty() ? parts[k] : line + (k == 0 ? " " : "") + parts[k];
                if (!line.empty() && measure(candidate) > maxWidth) {
                    lines_.push_back(line);
                    line = parts[k];
                } else {
                    line = candidate;
                }
            }
        }
        lines_.push_back(any ? line : std::string());
    }
    if (!text_.empty() && text_.back() == '\n') lines_.push_back("");
    for (const auto& l : lines_) widest = std::max(widest, measure(l));
    const float lineH = FontMetrics::lineHeight(resolvedFont_, size);
    textSize_ = Size(widest, lineH * float(std::max<size_t>(1, lines_.size())));
    if (text_.empty()) textSize_ = Size(0, lineH);
}

void Label::drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) {
    if (text_.empty() || opacity == 0) return;
    TextItem t;
    t.fontFile = resolvedFont_;
    t.fontSize = shownFontSize_;
    t.text = text_;
    t.lines = lines_;
    t.box = contentSize();
    t.hAlign = hAlign_;
    t.vAlign = vAlign_;
    t.color = {
        uint8_t(unsigned(textColor_.r) * color.r / 255), uint8_t(unsigned(textColor_.g) * color.g / 255),
        uint8_t(unsigned(textColor_.b) * color.b / 255), uint8_t(unsigned(textColor_.a) * opacity / 255)};
    // The outline fades with the opacity but is not tinted by the node colour.
    t.outlineColor = outlineColor_;
    t.outlineColor.a = uint8_t(unsigned(outlineColor_.a) * opacity / 255);
    t.outlineWidth = outlineWidth_;
    t.transform = world;
    t.node = this;
    list.add(t);
}

}  // namespace eng

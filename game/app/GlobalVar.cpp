/*
 * Keeps the app's shared values and offers helpers that place nodes, format label text and draw
 * random values. The layout helpers first add the child to its new parent and then rewrite its
 * position for the parent's space, so the child's position must be set before the call. The label
 * and sprite forms of addChildNodeToButton make two copies and pass all three nodes to the general
 * form. The language is a cached value that getLanguage reloads from the settings store unless a
 * run-only language has been set.
 */
#include "app/GlobalVar.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"

eng::Size GlobalVar::winSize;
eng::Vec2 GlobalVar::relativeSize;
int32_t GlobalVar::language = 0;
int32_t GlobalVar::resultsGame = 0;
int32_t GlobalVar::resultsScore = 0;
int32_t GlobalVar::resultsStar = 0;
bool GlobalVar::runLanguage_ = false;

namespace {

constexpr const char* kUserLang = "USER_LANG";

// How many digits the value fills in the zero-padding table: everything up to 9 (negative values
// included) counts as one digit, then one more per power of ten, up to six.
int digitClass(int value) {
    int cls = 1;
    // For 250 the limits 10 and 100 are passed and 1000 is not, which gives 3.
    for (long long limit = 10; cls < 6 && value >= limit; limit *= 10) ++cls;
    return cls;
}

}  // namespace

// Without a run-only language each call loads the stored value again, so a value written straight
// into the field lasts only until the next call.
int GlobalVar::getLanguage() {
    if (runLanguage_) return language;
    language = eng::SettingsStore::getInt(kUserLang, 0);
    return language;
}

void GlobalVar::setRunLanguage(int value) {
    language = value;
    runLanguage_ = true;
}

// This also takes effect while a run-only language is active, because getLanguage then answers the
// field that is written here.
void GlobalVar::setLanguage(int value) {
    language = value;
    eng::SettingsStore::setInt(kUserLang, value);
}

void GlobalVar::setLabelWithValue(eng::Label* label, int value, int digits) {
    if (!label || digits < 1 || digits > 6) return;
    // Value 37 with 4 digits needs 4 - 2 = 2 zeros and gives "0037". A value longer than the field
    // makes this negative; no zero is added and the number is shown whole.
    const int zeros = digits - digitClass(value);
    std::string text(zeros > 0 ? static_cast<size_t>(zeros) : 0u, '0');
    text += std::to_string(value);
    label->setText(text);
}

void GlobalVar::setLabelTimer(eng::Label* label, int seconds) {
    if (!label) return;
    const int m = seconds / 60;
    const int s = seconds % 60;
    // The format adds a zero before each part below 10: 75 seconds is 1 and 15, shown as "01:15",
    // and 605 seconds is 10 and 5, shown as "10:05".
    const char* format = m > 9 ? (s > 9 ? "%d:%d" : "%d:0%d") : (s > 9 ? "0%d:%d" : "0%d:0%d");
    char buf[32];
    std::snprintf(buf, sizeof buf, format, m, s);
    label->setText(buf);
}

void GlobalVar::setAnchor(eng::Node* node, eng::Vec2 anchor) {
    if (!node) return;
    // The old anchor has to be read before it is replaced, since the shift below is the difference
    // between the two.
    const eng::Vec2 old = node->anchor();
    const eng::Size size = node->contentSize();
    const float sx = node->scaleX();
    const float sy = node->scaleY();
    const eng::Vec2 p = node->position();
    node->setAnchor(anchor);
    // The position names the point where the anchor sits, so it must travel with the anchor. Going
    // from anchor x 0 to 0.5 on a node 100 wide at scale 2 adds 0.5 * 100 * 2 = 100 to x.
    node->setPosition(p.x + (anchor.x - old.x) * size.width * sx,
                      p.y + (anchor.y - old.y) * size.height * sy);
}

void GlobalVar::addChildFromParent(eng::Node* child, eng::Node* parent, bool centred) {
    if (!child || !parent) return;
    parent->addChild(child);
    const eng::Size ps = parent->contentSize();
    const eng::Vec2 p = child->position();
    if (centred) {
        child->setPosition(ps.width / 2 + p.x, ps.height / 2 + p.y);
    } else {
        const eng::Vec2 pp = parent->position();
        // Subtracting the parent's position gives the offset from the parent, and half its size
        // moves the origin to its corner; this takes the parent's position to be its centre. With
        // a parent at (300, 200) sized 100 by 80, a child at (320, 210) lands at (70, 50).
        child->setPosition(p.x - pp.x + ps.width / 2, p.y - pp.y + ps.height / 2);
    }
}

void GlobalVar::addChildFromParent(eng::Node* child, eng::Node* parent, int z) {
    if (!child || !parent) return;
    // The literal true selects the bool overload; an int argument would select this function again
    // and recurse.
    addChildFromParent(child, parent, true);
    child->setLocalZOrder(z);
}

void GlobalVar::addChildFromParent(eng::Node* child, eng::Node* parent, float dx, float dy) {
    if (!child || !parent) return;
    parent->addChild(child);
    const eng::Size ps = parent->contentSize();
    const eng::Vec2 p = child->position();
    child->setPosition(ps.width / 2 + p.x + dx, ps.height / 2 + p.y + dy);
}

void GlobalVar::addChildNodeToButton(eng::Node* normalNode, eng::Node* pressedNode, eng::Node* disabledNode,
                                     eng::ImageButton* button, bool keepPlace, float dx, float dy) {
    if (!button) return;
    eng::Node* images[3] = {button->normalImage(), button->pressedImage(), button->disabledImage()};
    eng::Node* nodes[3] = {normalNode, pressedNode, disabledNode};
    // Cascading makes a tint or fade of the button reach the decoration as well.
    for (eng::Node* image : images) {
        if (!image) continue;
        image->setCascadeColor(true);
        image->setCascadeOpacity(true);
    }
    const eng::Size bs = button->contentSize();
    // With keepPlace the button must already stand at its final position, because that position is
    // read once here and not followed later.
    const eng::Vec2 bp = button->position();
    for (int i = 0; i < 3; ++i) {
        // A button without a pressed or disabled image shows its normal one; the decoration
        // meant for the missing image has nowhere to go and is left unowned.
        if (!nodes[i] || !images[i]) continue;
        images[i]->addChild(nodes[i]);
        if (keepPlace) {
            const eng::Vec2 p = nodes[i]->position();
            nodes[i]->setPosition(bs.width / 2 - bp.x + p.x, bs.height / 2 - bp.y + p.y);
        } else {
            nodes[i]->setPosition(bs.width / 2 + dx, bs.height / 2 + dy);
        }
    }
}

namespace {

// Carries over only the properties set below, so a label property that must look the same in all
// three button states has to be added here.
eng::Label* copyLabel(const eng::Label* from) {
    eng::Label* to = eng::Label::createWithFont(from->text(), from->fontFile(), from->fontSize(),
                                                from->dimensions(), from->hAlign(), from->vAlign());
    if (!to) return nullptr;
    to->setColor(from->color());
    to->setTextColor(from->textColor());
    if (from->outlineWidth() > 0) to->enableOutline(from->outlineColor(), from->outlineWidth());
    to->setShrinkToFit(from->shrinkMinFontSize());
    to->setPosition(from->position());
    to->setTag(from->tag());
    return to;
}

eng::Sprite* copySprite(eng::Sprite* from) {
    eng::Sprite* to = eng::Sprite::createWithFrame(from->spriteFrame());
    if (!to) return nullptr;
    to->setScale(from->scaleX(), from->scaleY());
    to->setPosition(from->position());
    to->setColor(from->color());
    to->setRotationSkewX(from->rotationSkewX());
    to->setRotationSkewY(from->rotationSkewY());
    to->setLocalZOrder(from->localZOrder());
    to->setName(from->name());
    to->setOpacity(from->opacity());
    to->setVisible(from->isVisible());
    return to;
}

}  // namespace

void GlobalVar::addChildNodeToButton(eng::Label* label, eng::ImageButton* button, bool keepPlace, float dx,
                                     float dy) {
    if (!label || !button) return;
    // The copies are made before the general form runs, so they hold the label's position from
    // before its conversion, which keepPlace needs. A copy that could not be created is null, and
    // the general form skips it.
    addChildNodeToButton(label, copyLabel(label), copyLabel(label), button, keepPlace, dx, dy);
}

void GlobalVar::addChildNodeToButton(eng::Sprite* sprite, eng::ImageButton* button, bool keepPlace, float dx,
                                     float dy) {
    if (!sprite || !button) return;
    addChildNodeToButton(sprite, copySprite(sprite), copySprite(sprite), button, keepPlace, dx, dy);
}

eng::Rect GlobalVar::cloneBoundingBoxWithScale(eng::Node* node, float s) {
    return cloneBoundingBoxWithScale(node, s, s, 0, 0);
}

// The origin stays put, so a smaller size shrinks the box towards its origin corner. To keep a 100
// wide box centred at sx 0.5, pass ox = 25.
eng::Rect GlobalVar::cloneBoundingBoxWithScale(eng::Node* node, float sx, float sy, float ox, float oy) {
    if (!node) return {};
    const eng::Rect box = node->boundingBox();
    return {box.origin.x + ox, box.origin.y + oy, box.size.width * sx, box.size.height * sy};
}

void GlobalVar::layerCleanup(eng::Node* layer) {
    if (!layer) return;
    layer->unscheduleAllTimers();
    layer->unscheduleUpdate();
    layer->stopAllActions();
    // A child's stopped action may release the child (a running action holds its target) or a
    // callback may change the list: work on a copy that holds every child.
    std::vector<eng::Ref<eng::Node>> children(layer->children().begin(), layer->children().end());
    for (const eng::Ref<eng::Node>& child : children) {
        child->stopAllActions();
        child->unscheduleAllTimers();
        child->unscheduleUpdate();
    }
}

void GlobalVar::shuffle(int* values, unsigned count) {
    if (!values || count < 2) return;
    for (unsigned i = 0; i + 1 < count; ++i) {
        const unsigned r = static_cast<unsigned>(std::rand());
        // Splits the range 0..2147483647 of rand() into count - i buckets and picks one of the
        // places from i on. With count 4 and i 0 a bucket is 536870912 wide, so r = 1600000000
        // gives j = 2 and the largest r gives 3; the + 1 keeps j below count.
        const unsigned j = i + r / (2147483647u / (count - i) + 1);
        std::swap(values[i], values[j]);
    }
}

int GlobalVar::getRandom(int min, int max) {
    if (min > max) {
        eng::Log::print("GlobalVar::getRandom: empty range [%d, %d]", min, max);
        return min;
    }
    return eng::SharedRandom::uniformInt(min, max);
}

std::string GlobalVar::getRandomHuruf(int min, int max) {
    // Clamping comes before the range check: (20, 40) becomes 20..25, "U" to "Z", while (26, 30)
    // becomes an empty range and returns empty text.
    if (min < 0) min = 0;
    if (max > 25) max = 25;
    if (min > max) {
        eng::Log::print("GlobalVar::getRandomHuruf: empty range [%d, %d]", min, max);
        return {};
    }
    const int i = eng::SharedRandom::uniformInt(min, max);
    return std::string(1, static_cast<char>('A' + i));
}

// The stored language is left alone, so the next getLanguage loads it again.
void GlobalVar::reset() {
    winSize = {};
    relativeSize = {};
    language = 0;
    runLanguage_ = false;
    resultsGame = 0;
    resultsScore = 0;
    resultsStar = 0;
}

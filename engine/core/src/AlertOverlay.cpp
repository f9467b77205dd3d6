/*
 * Queues alerts and draws the front one as a panel over a dimmed screen, using a node tree that
 * hangs under no scene. Showing the first alert, dismissing one or changing the look goes through
 * build(), which remakes the tree from the front alert; draw() then only places and scales it.
 * While an alert is up, the touch and key handlers claim all input. Everything shares one static
 * state without a lock, so calls have to come from one thread.
 */
#include "engine/core/AlertOverlay.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "engine/core/ColorLayer.h"
#include "engine/core/FocusRing.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/View.h"

namespace eng {
namespace {

// Panel and button in design units, the colours of the focus ring's sun and ink on cream.
constexpr float kPanelW = 660, kPanelH = 380, kEdge = 5;
constexpr float kButtonW = 220, kButtonH = 76;
constexpr Color4B kDim{0, 0, 0, 150};
constexpr Color4B kCream{0xFF, 0xF3, 0xD6, 255};
constexpr Color4B kInk{0x4E, 0x2A, 0x0A, 255};
constexpr Color4B kSun{0xFF, 0xCA, 0x28, 255};

struct Alert {
    std::string title, message;
};

struct State {
    AlertOverlay::Look look;
    std::deque<Alert> alerts;  // the front one shows
    Ref<Node> root;            // built for the front alert
    // Both point into the tree under `root` without owning anything, so they are set and cleared
    // together with it.
    Node* panel = nullptr;
    Node* button = nullptr;
    int touchId = 0;
    bool touchHeld = false;
};

State& st() {
    static State s;
    return s;
}

// The centre anchor means callers position the middle of the text box, not its corner.
Label* label(const std::string& text, float size, Size box, float minSize) {
    const State& s = st();
    Label* l = s.look.font.empty() ? Label::createWithSystemFont(text, "sans-serif", size, box, HAlign::Center,
                                                                 VAlign::Center)
                                   : Label::createWithFont(text, s.look.font, size, box, HAlign::Center,
                                                           VAlign::Center);
    l->setAnchor({0.5f, 0.5f});
    l->setTextColor(kInk);
    l->setShrinkToFit(minSize);
    return l;
}

// The old tree goes first, so an empty queue leaves `root` null, which is what makes draw() do
// nothing.
void build() {
    State& s = st();
    s.root = nullptr;
    s.panel = s.button = nullptr;
    if (s.alerts.empty()) return;
    const Alert& a = s.alerts.front();
    Node* root = Node::create();
    // Has to be added before the panel: draw() finds this layer as root's first child.
    root->addChild(ColorLayer::create(kDim, 1, 1));  // stretched over the screen when drawn

    Node* panel = Node::create();
    panel->setContentSize({kPanelW, kPanelH});
    ColorLayer* edge = ColorLayer::create(kInk, kPanelW, kPanelH);
    // Inset by kEdge on each side, 650 by 370 on 660 by 380, so the ink behind shows as a border.
    ColorLayer* face = ColorLayer::create(kCream, kPanelW - 2 * kEdge, kPanelH - 2 * kEdge);
    face->setPosition(kEdge, kEdge);
    panel->addChild(edge);
    panel->addChild(face);
    // The title may hold a line break; two lines fit, a longer text shrinks rather than being cut.
    Label* title = label(a.title, 34, {kPanelW - 60, 100}, 18);
    title->setPosition(kPanelW / 2, kPanelH - 75);
    panel->addChild(title);
    Label* message = label(a.message, 30, {kPanelW - 60, 110}, 16);
    message->setPosition(kPanelW / 2, kPanelH / 2 - 10);
    panel->addChild(message);

    Node* button = Node::create();
    button->setContentSize({kButtonW, kButtonH});
    button->setPosition((kPanelW - kButtonW) / 2, 40);
    button->addChild(ColorLayer::create(kInk, kButtonW, kButtonH));
    ColorLayer* sun = ColorLayer::create(kSun, kButtonW - 2 * kEdge, kButtonH - 2 * kEdge);
    sun->setPosition(kEdge, kEdge);
    button->addChild(sun);
    Label* ok = label(s.look.okWord, 34, {kButtonW - 20, kButtonH - 10}, 16);
    ok->setPosition(kButtonW / 2, kButtonH / 2);
    button->addChild(ok);
    panel->addChild(button);
    root->addChild(panel);
    s.root = root;
    s.panel = panel;
    s.button = button;
}

bool dismisses(int keyCode) {
    return keyCode == kKeyEnter || keyCode == kKeySpace || keyCode == kKeyBack;
}

}  // namespace

void AlertOverlay::setLook(Look look) {
    st().look = std::move(look);
    // Font and button word are read only while building, so a shown alert must be rebuilt to pick
    // them up.
    if (isShown()) build();
}

void AlertOverlay::show(const std::string& title, const std::string& message) {
    State& s = st();
    s.alerts.push_back({title, message});
    // Later alerts only queue up; dismiss() builds each when it reaches the front.
    if (s.alerts.size() == 1) build();
}

bool AlertOverlay::isShown() {
    return !st().alerts.empty();
}

// The reference points into the front alert and dies with it on dismiss() or reset(); copy the
// text to keep it.
const std::string& AlertOverlay::shownTitle() {
    static const std::string none;
    return isShown() ? st().alerts.front().title : none;
}

const std::string& AlertOverlay::shownMessage() {
    static const std::string none;
    return isShown() ? st().alerts.front().message : none;
}

int AlertOverlay::waiting() {
    // The cast to int comes before the subtraction, so an empty queue gives -1 and then 0 instead
    // of wrapping round.
    return std::max(0, int(st().alerts.size()) - 1);
}

void AlertOverlay::dismiss() {
    State& s = st();
    if (s.alerts.empty()) return;
    s.alerts.pop_front();
    // If a key closes this alert while a finger is down, lifting that finger must not close the
    // next one.
    s.touchHeld = false;
    build();
}

// A tap anywhere dismisses, not just on the button, but the touch must have begun while an alert
// was up. A newer touch replaces the held one: after 1 and 2 go down, only lifting 2 dismisses.
bool AlertOverlay::takesTouch(Touch::Phase phase, int id) {
    State& s = st();
    if (!isShown()) return false;
    if (phase == Touch::Phase::Began) {
        s.touchId = id;
        s.touchHeld = true;
    } else if (phase == Touch::Phase::Ended && s.touchHeld && id == s.touchId) {
        dismiss();
    }
    return true;
}

bool AlertOverlay::takesKey(int keyCode, bool pressed) {
    if (!isShown()) return false;
    // Acting on release means the alert is still up to claim the press and the release of the same
    // key.
    if (!pressed && dismisses(keyCode)) dismiss();
    return true;
}

void AlertOverlay::draw(DrawList& out, double time) {
    State& s = st();
    if (!s.root) return;
    const Vec2 o = View::visibleOrigin();
    const Size v = View::visibleSize();
    Node* dim = s.root->children().front();
    dim->setPosition(o.x, o.y);
    dim->setContentSize(v);
    // Narrow screens: the panel keeps inside the visible area.
    const float scale = std::min(1.0f, (v.width - 40) / kPanelW);
    s.panel->setScale(scale);
    // Centres the scaled panel: at a visible width of 480 the scale is 440 / 660, and the panel
    // starts 20 from the left edge.
    s.panel->setPosition(o.x + (v.width - kPanelW * scale) / 2, o.y + (v.height - kPanelH * scale) / 2);
    s.root->visit(out, Affine(), 255, Color3B{});
    // Comes after the placing above, since the button's world box depends on the panel's position
    // and scale, and after the visit so the ring lies on top.
    FocusRing::append(out, s.button->worldBoundingBox(), time);  // Enter and A press this one
}

void AlertOverlay::reset() {
    State& s = st();
    s.alerts.clear();
    s.root = nullptr;
    s.panel = s.button = nullptr;
    s.touchHeld = false;
    s.look = Look{};
}

}  // namespace eng

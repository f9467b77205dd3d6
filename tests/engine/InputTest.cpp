/*
 * Sends made-up touches and keys through EventDispatcher into small scenes and counts who receives
 * them. The usual setup places textured buttons in a ButtonGroup with a full-screen swallowing
 * layer above or below, so a touch the buttons do not claim shows up in the layer's count.
 * dispatchTouch delivers within the call, so counters are read straight after a tap, while queued
 * keys need a frame first. Callbacks write to the tests' own locals by pointer or reference, so
 * those must outlive the dispatching.
 */
#include "EngineTest.h"

using namespace eng;

namespace {
// Opaque white RGBA pixels at four bytes each: a 10 x 10 square takes 400 bytes.
Texture* square(int w, int h) {
    return Texture::fromPixels(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255));
}

// The normal and pressed images get separate textures of equal size, and there is no disabled
// image. The callback keeps the raw presses pointer, so the counter must still exist whenever the
// button can fire.
ImageButton* button(int w, int h, Vec2 at, int* presses) {
    ImageButton* b =
        ImageButton::create(Sprite::createWithTexture(square(w, h)), Sprite::createWithTexture(square(w, h)),
                            nullptr, [presses](Node*) { ++*presses; });
    b->setPosition(at);
    return b;
}

// A full-screen layer that claims and swallows every touch.
struct Swallower {
    Layer* layer;
    int began = 0, ended = 0;
    // The listener callbacks capture this, so the object must stay at its address, neither copied
    // nor moved, while its layer can still get touches.
    explicit Swallower(Scene* s, int z) {
        layer = Layer::create();
        s->addChild(layer, z);
        auto* l = TouchListener::create();
        l->setSwallowTouches(true);
        // The comma expression counts the touch and then yields true, which claims it.
        l->onBegan = [this](Touch&) { return ++began, true; };
        l->onEnded = [this](Touch&) { ++ended; };
        EventDispatcher::addTouchListener(l, layer);
    }
};

// Both phases use the same point and id, so they form one touch that ends where it began, with no
// Moved between.
void tap(Vec2 p, int id = 1) {
    EventDispatcher::dispatchTouch(Touch::Phase::Began, id, p);
    EventDispatcher::dispatchTouch(Touch::Phase::Ended, id, p);
}
}  // namespace

class InputTest : public EngineTest {};

TEST_F(InputTest, ButtonInAGroupAboveASwallowingLayerGetsTheTouchAlone) {
    Swallower below(scene, 0);
    int presses = 0;
    ButtonGroup* group = ButtonGroup::create({button(100, 50, {300, 300}, &presses)});
    scene->addChild(group, 1);
    // The group's z of 1 puts it ahead of the layer at 0. The button is centred on its position
    // and covers x 250 to 350 and y 275 to 325.
    tap({300, 300});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(below.began, 0);
    tap({800, 600});  // off the button: the group does not claim, the layer gets it
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(below.began, 1);
    EXPECT_EQ(below.ended, 1);
}

TEST_F(InputTest, SwallowingLayerAboveTheGroupHidesTheButton) {
    int presses = 0;
    scene->addChild(ButtonGroup::create({button(100, 50, {300, 300}, &presses)}), 0);
    Swallower above(scene, 1);
    tap({300, 300});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(above.began, 1);
}

TEST_F(InputTest, ANonSwallowingListenerLetsTheTouchThrough) {
    Swallower below(scene, 0);
    Layer* top = Layer::create();
    scene->addChild(top, 1);
    int seen = 0;
    auto* l = TouchListener::create();
    // This listener claims the touch but never asks to swallow it, so the count below shows that
    // claiming alone does not stop a touch.
    l->onBegan = [&](Touch&) { return ++seen, true; };
    EventDispatcher::addTouchListener(l, top);
    tap({10, 10});
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(below.began, 1);
}

TEST_F(InputTest, ButtonAtScaleZeroIsNeverHit) {
    int presses = 0;
    ImageButton* b = button(100, 50, {300, 300}, &presses);
    b->setScale(0);
    scene->addChild(ButtonGroup::create({b}));
    // The points are the button's centre, its bottom-left corner at full size (300 - 50, 300 - 25)
    // and the world origin. A zero scale has no inverse, and converting to node space then yields
    // (0, 0), which a plain local hit test could take for the button's corner.
    for (Vec2 p : {Vec2(300, 300), Vec2(250, 275), Vec2(0, 0)}) tap(p);
    EXPECT_EQ(presses, 0);
    // The same button answers once scaled back, so the misses above came from the scale and not
    // from its placement.
    b->setScale(1);
    tap({300, 300});
    EXPECT_EQ(presses, 1);
}

TEST_F(InputTest, GroupHighlightsOnBeganAndActivatesOnlyWhenEndedInside) {
    int presses = 0;
    ImageButton* b = button(100, 50, {300, 300}, &presses);
    scene->addChild(ButtonGroup::create({b}));
    // The phases are sent one by one instead of through tap, so the button's state can be checked
    // between them.
    EventDispatcher::dispatchTouch(Touch::Phase::Began, 1, {300, 300});
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->pressedImage()->isVisible());
    EXPECT_FALSE(b->normalImage()->isVisible());
    // (600, 600) is outside the 100 x 50 button, so the highlight goes while the touch is still
    // down, and ending there must not press.
    EventDispatcher::dispatchTouch(Touch::Phase::Moved, 1, {600, 600});
    EXPECT_FALSE(b->isSelected());
    EventDispatcher::dispatchTouch(Touch::Phase::Ended, 1, {600, 600});
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(b->normalImage()->isVisible());
}

TEST_F(InputTest, DisabledHiddenOrGroupDisabledButtonsDoNotClaim) {
    Swallower below(scene, 0);
    int p1 = 0, p2 = 0, p3 = 0;
    ImageButton* disabled = button(50, 50, {100, 100}, &p1);
    ImageButton* hidden = button(50, 50, {300, 100}, &p2);
    ImageButton* normal = button(50, 50, {500, 100}, &p3);
    ButtonGroup* g = ButtonGroup::create({disabled, hidden, normal});
    scene->addChild(g, 1);
    disabled->setEnabled(false);
    hidden->setVisible(false);
    tap({100, 100});
    tap({300, 100});
    // Both taps landed on a button's area, yet the layer below got them: an unclaimed touch falls
    // through.
    EXPECT_EQ(below.began, 2);
    // Disabling the group silences even the button that is enabled and visible, so the third tap
    // reaches the layer too.
    g->setEnabled(false);
    tap({500, 100});
    EXPECT_EQ(p1 + p2 + p3, 0);
    EXPECT_EQ(below.began, 3);
    g->setEnabled(true);
    tap({500, 100});
    EXPECT_EQ(p3, 1);
}

TEST_F(InputTest, OverlappingButtonsTheOneDrawnLastWins) {
    int under = 0, over = 0;
    ButtonGroup* g = ButtonGroup::create();
    g->addButton(button(100, 100, {200, 200}, &under));
    ImageButton* top = button(100, 100, {220, 220}, &over);
    g->addButton(top);
    scene->addChild(g);
    // (210, 210) lies in both buttons: one covers 150 to 250 on each axis, the other 170 to 270.
    // Their z is equal, so the one added later is drawn last.
    tap({210, 210});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
}

TEST_F(InputTest, ButtonCallbackGetsTheSenderAndActivateWorksFromCode) {
    Node* sender = nullptr;
    int presses = 0;
    ImageButton* b = button(10, 10, {0, 0}, &presses);
    b->setCallback([&](Node* s) { sender = s; });
    b->setUserObject(std::string("icon_ads1"));
    // The button has no parent and no touch is sent; activate runs the callback directly.
    b->activate();
    EXPECT_EQ(sender, b);
    // any_cast throws unless the stored type is exactly std::string, which is why a string and not
    // a literal was stored.
    EXPECT_EQ(std::any_cast<std::string>(b->userObject()), "icon_ads1");
    b->setEnabled(false);
    // Clearing the earlier result makes a callback from the disabled button visible.
    sender = nullptr;
    b->activate();
    EXPECT_EQ(sender, nullptr);
}

TEST_F(InputTest, ImagesAreLaidOutFromTheBottomLeftAndTheDisabledOneShows) {
    ImageButton* b = ImageButton::create(Sprite::createWithTexture(square(80, 40)),
                                         Sprite::createWithTexture(square(80, 40)),
                                         Sprite::createWithTexture(square(80, 40)));
    b->setPosition(100, 100);
    scene->addChild(b);
    EXPECT_EQ(b->contentSize(), Size(80, 40));
    // The 80 x 40 image fills the button from its bottom-left corner, so the box starts at 100 -
    // 40 = 60 and 100 - 20 = 80.
    const Rect box = b->normalImage()->worldBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 60);  // button centred on (100, 100): left edge 60
    EXPECT_FLOAT_EQ(box.origin.y, 80);
    b->setEnabled(false);
    EXPECT_TRUE(b->disabledImage()->isVisible());
    EXPECT_FALSE(b->normalImage()->isVisible());
}

TEST_F(InputTest, ToggleSwitchesIndexBeforeItsCallback) {
    // -1 is no valid index, so a callback that never ran cannot pass for one that saw 0.
    int seenIndex = -1;
    ImageButton* on = ImageButton::create(Sprite::createWithTexture(square(20, 20)));
    ImageButton* off = ImageButton::create(Sprite::createWithTexture(square(20, 20)));
    ToggleButton* t = ToggleButton::create(
        {on, off}, [&](Node* s) { seenIndex = static_cast<ToggleButton*>(s)->selectedIndex(); });
    t->setPosition(500, 500);
    scene->addChild(ButtonGroup::create({t}));
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    // Reading 1 inside the callback shows that the index had already moved on from 0; the second
    // tap wraps it from 1 back to 0.
    tap({500, 500});
    EXPECT_EQ(seenIndex, 1);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(on->isVisible());
    tap({500, 500});
    EXPECT_EQ(seenIndex, 0);
}

TEST_F(InputTest, ListenersGoAwayWithTheirNodeAndWaitWhileItIsOut) {
    Layer* l = Layer::create();
    scene->addChild(l);
    int seen = 0;
    auto* listener = TouchListener::create();
    listener->onBegan = [&](Touch&) { return ++seen, false; };
    EventDispatcher::addTouchListener(listener, l);
    auto* keys = KeyListener::create();
    keys->onReleased = [&](int) { ++seen; };
    EventDispatcher::addKeyListener(keys, l);
    // The touch count is compared with this earlier value, so other touch listeners would not
    // upset the check.
    const int touchBefore = EventDispatcher::touchListenerCount();
    // This reference keeps the layer alive once it leaves the scene, so its listeners still exist
    // when the tap and the key release are sent, yet must stay silent.
    Ref<Layer> keep(l);
    l->removeFromParent();
    tap({1, 1});
    EventDispatcher::dispatchKey(kKeyBack, false);
    EXPECT_EQ(seen, 0);
    keep.reset();
    frames(1);  // the creation reference goes at frame end: the node is destroyed
    EXPECT_EQ(EventDispatcher::touchListenerCount(), touchBefore - 1);
    EXPECT_EQ(EventDispatcher::keyListenerCount(), 0);
}

TEST_F(InputTest, BackKeyIsCodeSixAndQueuedInputWaitsForTheFrame) {
    Layer* l = Layer::create();
    scene->addChild(l);
    std::vector<std::pair<int, bool>> keys;
    auto* kl = KeyListener::create();
    kl->onPressed = [&](int k) { keys.emplace_back(k, true); };
    kl->onReleased = [&](int k) { keys.emplace_back(k, false); };
    EventDispatcher::addKeyListener(kl, l);
    EventDispatcher::queueKey(kKeyBack, true);
    EventDispatcher::queueKey(kKeyBack, false);
    EXPECT_TRUE(keys.empty());
    frames(1);
    // The literal 6 pins the numeric value of kKeyBack, and the pairs show that queued keys arrive
    // in the order they were queued.
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}}));
}

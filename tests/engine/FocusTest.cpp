// The focus: which nodes keys can reach, in which order, where an arrow goes, and that a press is
// a tap. Layouts are small tables of boxes on the 1024 x 768 screen (y grows upwards).
#include <string>
#include <vector>

#include "EngineTest.h"

using namespace eng;

namespace {

struct Box {
    const char* name;
    float x, y, w, h;  // centre and size
};

// Opaque white pixels, four bytes each: 50 x 50 takes 10000 bytes.
Texture* square(int w, int h) {
    return Texture::fromPixels(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255));
}

// The anchor is put in the middle so that the box's x and y are the node's centre, which is what
// the expected orders and directions are worked out from.
Node* target(Node* parent, const Box& b) {
    Node* n = Node::create();
    n->setName(b.name);
    n->setAnchor({0.5f, 0.5f});
    n->setContentSize({b.w, b.h});
    n->setPosition(b.x, b.y);
    n->setFocusTarget(true);
    parent->addChild(n);
    return n;
}

std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->name());
    return out;
}

// Gives a readable word when no focus is showing, so a failed check prints a name instead of
// reading through a null pointer.
std::string focusedName(Scene* s) {
    Node* n = s->focus().focused();
    return n ? n->name() : "(none)";
}

// Queues the press and the release together. Neither has any effect until a frame runs, which is
// what FocusTest::press adds.
void key(int code) {
    EventDispatcher::queueKey(code, true);
    EventDispatcher::queueKey(code, false);
}

// Every touch phase a listener hears, with where and which touch.
struct Recorder {
    struct Seen {
        char phase;
        Vec2 at;
        int id;
    };
    std::vector<Seen> seen;
    // The callbacks hold a pointer to this recorder, so it must stay in place and alive for as
    // long as touches can still reach the node's listener.
    void attach(Node* n, bool swallow = true) {
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // Records the touch and returns true to claim it; without the claim the later phases would
        // not come here.
        l->onBegan = [this](Touch& t) { return seen.push_back({'b', t.location, t.id}), true; };
        l->onMoved = [this](Touch& t) { seen.push_back({'m', t.location, t.id}); };
        l->onEnded = [this](Touch& t) { seen.push_back({'e', t.location, t.id}); };
        l->onCancelled = [this](Touch& t) { seen.push_back({'c', t.location, t.id}); };
        EventDispatcher::addTouchListener(l, n);
    }
    // One letter for each phase in the order heard, so a plain tap reads "be".
    std::string phases() const {
        std::string s;
        for (const Seen& x : seen) s += x.phase;
        return s;
    }
};

}  // namespace

class FocusTest : public EngineTest {
  protected:
    // Builds the layout on a fresh layer of the scene and lets one frame pass.
    std::vector<Node*> layout(const std::vector<Box>& boxes) {
        // Layers from earlier calls stay, so a second call adds its targets beside those already
        // there. The nodes come back in the order of the boxes, whatever order the focus gives
        // them.
        Layer* layer = Layer::create();
        scene->addChild(layer);
        std::vector<Node*> out;
        for (const Box& b : boxes) out.push_back(target(layer, b));
        frames(1);
        return out;
    }
    void press(int code) {
        key(code);
        frames(1);
    }
};

TEST_F(FocusTest, ReadingOrderIsTopToBottomThenLeftToRightByCentre) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;  // in the order they are added
        std::vector<std::string> order;
    };
    // The distances between centres decide these rows. In the bobbing row they differ by at most 9
    // against a height of 120, so it stays one row. In the last case 300 and 360 are 60 apart,
    // more than half of the height of 100, so the higher box comes first although it is further
    // right.
    const std::vector<Case> cases = {
        {"a grid added backwards",
         {{"d", 600, 200, 100, 100},
          {"c", 300, 200, 100, 100},
          {"b", 600, 500, 100, 100},
          {"a", 300, 500, 100, 100}},
         {"a", "b", "c", "d"}},
        {"a row that bobs a little stays a row",
         {{"right", 800, 300, 120, 120}, {"left", 200, 296, 120, 120}, {"middle", 500, 305, 120, 120}},
         {"left", "middle", "right"}},
        {"a tall picture beside two buttons: one row by the picture's height",
         {{"b1", 600, 250, 200, 100}, {"pic", 300, 300, 250, 400}, {"b2", 850, 240, 200, 100}},
         {"pic", "b1", "b2"}},
        {"rows further apart than half a height are two rows",
         {{"low", 100, 300, 100, 100}, {"high", 900, 360, 100, 100}},
         {"high", "low"}},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once for the whole test, so each table row starts its own
        // clean engine here. A repeated call does no harm because SetUp begins with a full reset.
        SetUp();
        layout(c.boxes);
        EXPECT_EQ(names(scene->focus().targets()), c.order) << c.what;
        // Tab walks that order and comes round again; Shift+Tab walks it back.
        std::vector<std::string> walked;
        // One press more than there are targets: with four of them the walk is a, b, c, d, a.
        for (size_t i = 0; i <= c.order.size(); ++i) {
            press(kKeyTab);
            walked.push_back(focusedName(scene));
        }
        std::vector<std::string> expected = c.order;
        expected.push_back(c.order.front());  // the first Tab shows the first, the last wraps
        EXPECT_EQ(walked, expected) << c.what;
        // The focus is back on the first target after the wrap, so one step backwards must come
        // out at the last.
        press(kKeyShiftTab);
        EXPECT_EQ(focusedName(scene), c.order.back()) << c.what;
        TearDown();
    }
}

TEST_F(FocusTest, AnArrowGoesToTheNearestCentreWithinFortyFiveDegrees) {
    struct Case {
        const char* what;
        std::vector<Box> others;  // around "from" at (500, 400)
        int key;
        const char* expected;
    };
    // Offsets are measured from (500, 400). In the second case "steep" is 60 across and 120 up,
    // about 134 away but beyond 45 degrees, so "level", about 300 away, wins. "diagonal" is 100
    // across and 100 up, exactly on the limit. "behind" is just 10 away, but on the wrong side.
    const std::vector<Case> cases = {
        {"nearest of two to the right",
         {{"far", 900, 400, 80, 80}, {"near", 700, 420, 80, 80}},
         kKeyRight,
         "near"},
        {"a closer one beyond 45 degrees does not count",
         {{"steep", 560, 520, 80, 80}, {"level", 800, 380, 80, 80}},
         kKeyRight,
         "level"},
        {"exactly on the diagonal counts", {{"diagonal", 600, 500, 80, 80}}, kKeyUp, "diagonal"},
        {"up is towards the top of the screen",
         {{"top", 500, 700, 80, 80}, {"bottom", 500, 100, 80, 80}},
         kKeyUp,
         "top"},
        {"down", {{"top", 500, 700, 80, 80}, {"bottom", 500, 100, 80, 80}}, kKeyDown, "bottom"},
        {"left", {{"west", 100, 350, 80, 80}, {"east", 900, 400, 80, 80}}, kKeyLeft, "west"},
        {"nothing that way: the focus stays", {{"west", 100, 400, 80, 80}}, kKeyRight, "from"},
        {"behind does not count however near",
         {{"behind", 490, 400, 10, 10}, {"ahead", 1000, 400, 40, 40}},
         kKeyRight,
         "ahead"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<Box> boxes = c.others;
        // Added last, so that nodes.back() is the starting point whatever the case holds.
        boxes.push_back({"from", 500, 400, 80, 80});
        const std::vector<Node*> nodes = layout(boxes);
        // Setting the focus directly also shows it, so the single press that follows moves it.
        // From a hidden focus the first key would merely show it.
        scene->focus().focus(nodes.back());
        press(c.key);
        EXPECT_EQ(focusedName(scene), c.expected) << c.what;
        TearDown();
    }
}

TEST_F(FocusTest, TargetsThatCannotBeTappedAreSkipped) {
    struct Case {
        const char* what;
        std::function<void(Node* spoiled, Layer* layer)> spoil;
    };
    // Each entry makes the first target unreachable in one way and leaves "kept" alone. The two
    // positions put the box wholly outside: at x 1200 it begins at 1150, past the 1024 edge, and
    // at y -80 its top is at -30.
    const std::vector<Case> cases = {
        {"hidden", [](Node* n, Layer*) { n->setVisible(false); }},
        {"inside a hidden parent", [](Node*, Layer* l) { l->setVisible(false); }},
        {"transparent", [](Node* n, Layer*) { n->setOpacity(0); }},
        {"inside a parent faded out that cascades",
         [](Node*, Layer* l) {
             // Cascading is switched on so that the layer's opacity of 0 counts for the target
             // inside it as well.
             l->setCascadeOpacity(true);
             l->setOpacity(0);
         }},
        {"at scale 0", [](Node* n, Layer*) { n->setScale(0); }},
        {"off screen", [](Node* n, Layer*) { n->setPosition(1200, 300); }},
        {"below the screen", [](Node* n, Layer*) { n->setPosition(300, -80); }},
        {"not marked", [](Node* n, Layer*) { n->setFocusTarget(false); }},
        {"removed from the scene", [](Node* n, Layer*) { n->removeFromParent(); }},
        {"under a shield drawn above it",
         [](Node*, Layer* l) {
             // The layer's parent is the scene. The cover goes in as a sibling of both layers at
             // z-order 5, above them until "other" is raised to 6.
             Node* root = l->parent();
             Node* cover = Node::create();
             cover->setContentSize({1024, 768});
             root->addChild(cover, 5);
             auto* shield = TouchListener::create();
             shield->setSwallowTouches(true);
             shield->onBegan = [](Touch&) { return true; };
             shield->shieldsBelow = [] { return true; };
             EventDispatcher::addTouchListener(shield, cover);
             // The kept target is drawn above the cover: still reachable.
             root->childByName("other")->setLocalZOrder(6);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        Layer* spoiledLayer = Layer::create();
        scene->addChild(spoiledLayer);
        Node* spoiled = target(spoiledLayer, {"spoiled", 300, 300, 100, 100});
        Layer* other = Layer::create();
        other->setName("other");
        scene->addChild(other);
        target(other, {"kept", 700, 300, 100, 100});
        frames(1);
        // Both targets must count beforehand, or the drop to one below would prove nothing about
        // the change.
        ASSERT_EQ(scene->focus().targets().size(), 2u) << c.what;
        c.spoil(spoiled, spoiledLayer);
        // No frame runs between the change and this call, so targets() has to answer from the
        // nodes as they are now.
        EXPECT_EQ(names(scene->focus().targets()), std::vector<std::string>{"kept"}) << c.what;
        // The first Tab shows the focus, the second wraps round to the same target, the arrow
        // finds nothing to its left, and Shift+Tab wraps as well.
        for (int k : {kKeyTab, kKeyTab, kKeyLeft, kKeyShiftTab}) {
            press(k);
            EXPECT_EQ(focusedName(scene), "kept") << c.what;
        }
        TearDown();
    }
}

TEST_F(FocusTest, AShieldHidesWhatItCoversOnlyWhileItIsUp) {
    const std::vector<Node*> t = layout({{"under", 300, 300, 100, 100}, {"beside", 700, 300, 100, 100}});
    Node* cover = Node::create();
    cover->setContentSize({500, 768});  // covers the left target's centre only
    scene->addChild(cover, 5);
    // Both callbacks of the shield read this one flag, so what it tells the focus and what it does
    // to a real touch can't drift apart. Changing it takes effect at the next query, with no node
    // added or removed.
    bool up = false;
    auto* shield = TouchListener::create();
    shield->setSwallowTouches(true);
    shield->onBegan = [&up](Touch&) { return up; };
    shield->shieldsBelow = [&up] { return up; };
    EventDispatcher::addTouchListener(shield, cover);
    frames(1);
    EXPECT_EQ(names(scene->focus().targets()), (std::vector<std::string>{"under", "beside"}));
    up = true;
    EXPECT_EQ(names(scene->focus().targets()), std::vector<std::string>{"beside"});
    press(kKeyTab);
    // "under" lies to the left, but the shield is up, so the focus stays where it is. The same key
    // moves it once the shield is down.
    press(kKeyLeft);
    EXPECT_EQ(focusedName(scene), "beside");
    up = false;
    press(kKeyLeft);
    EXPECT_EQ(focusedName(scene), "under");
}

TEST_F(FocusTest, ButtonsAreTargetsWhileTheyAndTheirGroupAreEnabled) {
    int presses = 0;
    auto* b = ImageButton::create(Sprite::createWithTexture(square(120, 120)), nullptr, nullptr,
                                  [&](Node*) { ++presses; });
    b->setPosition(300, 300);
    std::vector<ImageButton*> states;
    for (int i = 0; i < 2; ++i)
        states.push_back(ImageButton::create(Sprite::createWithTexture(square(120, 120))));
    auto* toggle = ToggleButton::create(states);
    toggle->setPosition(700, 300);
    ButtonGroup* group = ButtonGroup::create({b, toggle});
    scene->addChild(group);
    frames(1);
    // The toggle counts once, not once per state image.
    EXPECT_EQ(scene->focus().targets(), (std::vector<Node*>{b, toggle}));
    // Disabling the button removes it alone.
    b->setEnabled(false);
    EXPECT_EQ(scene->focus().targets(), (std::vector<Node*>{toggle}));
    b->setEnabled(true);
    // The group's own switch outweighs its members': both buttons are still enabled, yet no target
    // is left.
    group->setEnabled(false);
    EXPECT_TRUE(scene->focus().targets().empty());
    group->setEnabled(true);
    // Tab shows the focus on the first target, the button at x 300, and Enter then presses it.
    press(kKeyTab);
    press(kKeyEnter);
    EXPECT_EQ(presses, 1);
    // Moves on to the toggle at x 700. Space takes it from state 0 to state 1, and the button's
    // count must stay at 1.
    press(kKeyRight);
    press(kKeySpace);
    EXPECT_EQ(toggle->selectedIndex(), 1);
    EXPECT_EQ(presses, 1);
}

TEST_F(FocusTest, EnterAndSpaceDeliverWhatATapAtTheCentreDelivers) {
    // A scene-style listener on a layer and, over part of the target, a swallowing overlay: a
    // key press must end up exactly where a finger at the centre would.
    struct Case {
        const char* what;
        int key;
        bool overlay;
    };
    const Case cases[] = {
        {"enter", kKeyEnter, false}, {"space", kKeySpace, false}, {"covered", kKeyEnter, true}};
    for (const Case& c : cases) {
        SetUp();
        Layer* layer = Layer::create();
        scene->addChild(layer, 0);
        // Declared inside the loop and after SetUp, so they outlive the listeners' use: TearDown
        // clears the engine before they go out of scope.
        Recorder byTap, byKey, overTap, overKey;
        Node* t = target(layer, {"card", 400, 300, 160, 100});
        byTap.attach(layer);
        Layer* cover = Layer::create();
        if (c.overlay) {
            cover->setContentSize({1024, 400});  // covers the card's centre (400, 300)
            scene->addChild(cover, 1);
            overTap.attach(cover);
        }
        frames(1);
        const Vec2 centre = FocusManager::centreOf(t);
        EXPECT_EQ(centre, Vec2(400, 300));
        // A real tap at the centre sets the standard. What it delivered is kept in two strings,
        // and the recorders are emptied so that the key press can be compared with it.
        EventDispatcher::queueTouch(Touch::Phase::Began, 3, centre);
        EventDispatcher::queueTouch(Touch::Phase::Ended, 3, centre);
        frames(1);
        const std::string tapLayer = byTap.phases(), tapCover = overTap.phases();
        byTap.seen.clear();
        overTap.seen.clear();

        press(kKeyTab);  // shows the focus; presses nothing
        EXPECT_EQ(byTap.phases() + overTap.phases(), "") << c.what;
        press(c.key);
        EXPECT_EQ(byTap.phases(), tapLayer) << c.what;
        EXPECT_EQ(overTap.phases(), tapCover) << c.what;
        // Guards against an empty match: if neither the tap nor the key had reached anything, the
        // two comparisons above would still pass.
        EXPECT_EQ(c.overlay ? tapCover : tapLayer, "be") << c.what;
        // The touches left in the recorders come from the key press, so they must carry the
        // centre's position and the id reserved for presses.
        for (const auto* r : {&byTap, &overTap})
            for (const auto& s : r->seen) {
                EXPECT_EQ(s.at, centre) << c.what;
                EXPECT_EQ(s.id, FocusManager::kPressTouchId) << c.what;
            }
        TearDown();
    }
}

TEST_F(FocusTest, NoKeyActsWhileInputIsOffOrDuringATransition) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Recorder r;
    r.attach(layer);
    target(layer, {"a", 300, 300, 100, 100});
    target(layer, {"b", 700, 300, 100, 100});
    frames(1);
    press(kKeyTab);
    ASSERT_EQ(focusedName(scene), "a");

    EventDispatcher::setEnabled(false);
    // Tries both kinds of key: the arrow must not move the focus and Enter must not send a touch.
    press(kKeyRight);
    press(kKeyEnter);
    EXPECT_EQ(focusedName(scene), "a");
    EXPECT_EQ(r.phases(), "");
    EventDispatcher::setEnabled(true);

    // The incoming scene's focus wakes with the scene; nothing moves while the two are drawn.
    Scene* next = Scene::create();
    Layer* nextLayer = Layer::create();
    next->addChild(nextLayer);
    target(nextLayer, {"n", 500, 300, 100, 100});
    Director::replaceScene(next, Transition{Transition::Kind::Fade, 0.5f});
    // The first frame starts the transition and the second is one step into it.
    frames(2);
    ASSERT_TRUE(Director::isInTransition());
    press(kKeyTab);
    EXPECT_EQ(next->focus().focused(), nullptr);
    // 36 frames, more than the 30 steps that a fade of 0.5 s takes.
    seconds(0.6);
    ASSERT_FALSE(Director::isInTransition());
    press(kKeyTab);
    EXPECT_EQ(focusedName(next), "n");
}

TEST_F(FocusTest, ATouchHidesTheFocusUntilTheNextKeyWhichShowsItWhereItWas) {
    const std::vector<Node*> n =
        layout({{"a", 200, 300, 100, 100}, {"b", 500, 300, 100, 100}, {"c", 800, 300, 100, 100}});
    press(kKeyTab);
    press(kKeyRight);
    ASSERT_EQ(focusedName(scene), "b");
    // The touch lands far from the three targets, so hiding the focus does not depend on hitting
    // one.
    EventDispatcher::queueTouch(Touch::Phase::Began, 0, {10, 10});
    EventDispatcher::queueTouch(Touch::Phase::Ended, 0, {10, 10});
    frames(1);
    EXPECT_EQ(focusedName(scene), "(none)");
    // Nothing else in this scene draws solid quads, so a count of 0 means that the ring is gone.
    EXPECT_EQ(Director::drawList().count<SolidQuad>(), 0u);
    n[1]->setPosition(650, 600);  // moved while hidden: still the one it shows again
    frames(1);
    press(kKeyRight);  // shows, does not move
    EXPECT_EQ(focusedName(scene), "b");
    // From its new place at (650, 600), "c" is 150 to the right and 300 down, inside the 45
    // degrees. "a" is 450 to the left for the same 300 down, which is outside. The move therefore
    // starts from where the node is now, not from where it was when hidden.
    press(kKeyDown);
    EXPECT_EQ(focusedName(scene), "c");
}

TEST_F(FocusTest, AFocusedNodeThatLeavesHandsTheFocusToTheNearestTarget) {
    const std::vector<Node*> n = layout({{"a", 200, 300, 100, 100}, {"b", 500, 300, 100, 100}});
    scene->focus().focus(n[1]);
    n[1]->removeFromParent();
    // The focus moves on during this frame, without a key press.
    frames(1);
    EXPECT_EQ(focusedName(scene), "a");
    // Nothing left: the focus waits and takes the first target that comes near where it was.
    n[0]->removeFromParent();
    frames(1);
    EXPECT_EQ(focusedName(scene), "(none)");
    // The last focused target stood at (200, 300). "new" is about 54 away and "far" about 806, and
    // "far" is added first, so the choice can't come from the order of adding. layout() runs the
    // frame in which the focus is taken.
    layout({{"far", 900, 700, 100, 100}, {"new", 250, 320, 100, 100}});
    EXPECT_EQ(focusedName(scene), "new");
}

// The ring is drawn right after its target: above the target, under whatever the scene draws
// over it (the grid's name pop-up over a flag), around the target, following it, and never cut
// off by the screen's edge.
TEST_F(FocusTest, TheRingIsDrawnOverItsTargetUnderWhatCoversItAndInsideTheScreen) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Node* t = target(layer, {"t", 400, 300, 160, 100});
    auto* cover = Sprite::createWithTexture(square(50, 50));
    cover->setPosition(400, 300);
    scene->addChild(cover, 5);  // drawn over the target
    frames(1);
    EXPECT_EQ(Director::drawList().count<SolidQuad>(), 0u);
    press(kKeyTab);

    auto ringBounds = [cover] {
        const auto& cmds = Director::drawList().commands();
        Rect r;
        bool any = false;
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        size_t last = 0;
        for (size_t i = 0; i < cmds.size(); ++i) {
            if (const auto* q = std::get_if<SolidQuad>(&cmds[i])) {
                any = true;
                last = i;
                for (const Vec2& p : q->corners) {
                    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                }
            }
        }
        EXPECT_TRUE(any);
        // The cover, drawn over the target, comes after the ring: it covers the ring too.
        bool coverAfter = false;
        for (size_t i = last + 1; i < cmds.size(); ++i)
            if (const auto* q = std::get_if<TexturedQuad>(&cmds[i])) coverAfter |= q->node == cover;
        EXPECT_TRUE(coverAfter);
        r = Rect(minX, minY, maxX - minX, maxY - minY);
        return r;
    };
    auto encloses = [](const Rect& ring, const Rect& box) {
        const float reach = FocusRing::kGapMax + 2 * FocusRing::kEdge + FocusRing::kBand + 0.5f;
        const float least = FocusRing::kGapMin + 2 * FocusRing::kEdge + FocusRing::kBand - 0.5f;
        return ring.minX() <= box.minX() - least && ring.minX() >= box.minX() - reach &&
               ring.maxY() >= box.maxY() + least && ring.maxY() <= box.maxY() + reach;
    };
    EXPECT_TRUE(encloses(ringBounds(), t->worldBoundingBox()));
    t->setPosition(700, 500);
    frames(1);
    EXPECT_TRUE(encloses(ringBounds(), t->worldBoundingBox()));

    // At the screen's edges (Back at the top left, Next at the right) the ring comes in over the
    // target's margin rather than leaving the screen.
    for (const Vec2 at : {Vec2(70, 700), Vec2(962, 430), Vec2(512, 20)}) {
        t->setPosition(at);
        frames(1);
        const Rect ring = ringBounds();
        EXPECT_GE(ring.minX(), -0.01f) << at.x;
        EXPECT_GE(ring.minY(), -0.01f) << at.y;
        EXPECT_LE(ring.maxX(), 1024.01f) << at.x;
        EXPECT_LE(ring.maxY(), 768.01f) << at.y;
    }

    // It breathes: the gap goes from its least to its most and back within one period.
    EXPECT_FLOAT_EQ(FocusRing::gapAt(0), FocusRing::kGapMin);
    EXPECT_FLOAT_EQ(FocusRing::gapAt(FocusRing::kPeriod / 2), FocusRing::kGapMax);
    EXPECT_NEAR(FocusRing::gapAt(FocusRing::kPeriod), FocusRing::kGapMin, 1e-4);
}

TEST_F(FocusTest, KeysOtherThanTheFocusKeysLeaveItAloneAndEveryKeyStillReachesTheListeners) {
    layout({{"a", 200, 300, 100, 100}});
    std::vector<int> heard;
    auto* l = KeyListener::create();
    l->onPressed = [&](int k) { heard.push_back(k); };
    EventDispatcher::addKeyListener(l, scene);
    // Back is no focus key, so the focus stays hidden, whereas Down shows it on the sole target.
    press(kKeyBack);
    EXPECT_EQ(focusedName(scene), "(none)");
    press(kKeyDown);
    EXPECT_EQ(focusedName(scene), "a");
    // Down is in the list too: a key that the focus acts on is not withheld from the listeners.
    EXPECT_EQ(heard, (std::vector<int>{kKeyBack, kKeyDown}));
}

// Where a focus that is not shown starts: the scene's first target, never a never-first node
// (back, advertisements): with only those there, a key shows nothing, so "a key, then Enter"
// cannot press Back. A node that leaves hands the focus to the nearest node that may take it.
TEST_F(FocusTest, TheFirstFocusIsTheScenesOwnAndNeverANeverFirstNode) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<const char*> neverFirst;
        const char* first;  // the scene's first target, or nullptr
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"reading order without marks", {{"back", 70, 700, 100, 100}, {"play", 500, 300, 100, 100}}, {}, nullptr,
         "back"},
        {"back is passed over", {{"back", 70, 700, 100, 100}, {"play", 500, 300, 100, 100}}, {"back"}, nullptr,
         "play"},
        {"the scene's first wins over reading order",
         {{"tab", 70, 700, 100, 100}, {"sticker", 900, 700, 100, 100}, {"learn", 500, 150, 100, 100},
          {"play", 800, 150, 100, 100}},
         {"tab", "sticker"},
         "learn",
         "learn"},
        {"a first that is never-first is passed over",
         {{"back", 70, 700, 100, 100}, {"play", 500, 300, 100, 100}}, {"back"}, "back", "play"},
        {"only never-first ones: nothing", {{"back", 70, 700, 100, 100}}, {"back"}, nullptr, "(none)"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<Node*> nodes = layout(c.boxes);
        Node* first = nullptr;
        for (Node* n : nodes) {
            for (const char* m : c.neverFirst)
                if (n->name() == m) n->setFocusNeverFirst(true);
            if (c.first && n->name() == c.first) first = n;
        }
        if (first) scene->focus().setFirst([first] { return first; });
        press(kKeyRight);
        EXPECT_EQ(focusedName(scene), c.expected) << c.what;
        press(kKeyEnter);  // a second key never reaches a never-first node either
        if (std::string(c.expected) == "(none)") {
            EXPECT_EQ(focusedName(scene), "(none)") << c.what;
        }
        TearDown();
    }

    // The scene's first still growing in (scale 0): the key waits for it instead of showing the
    // focus on another target.
    SetUp();
    std::vector<Node*> g = layout({{"learn", 500, 150, 100, 100}, {"play", 800, 150, 100, 100}});
    g[0]->setScale(0);
    scene->focus().setFirst([&g] { return g[0]; });
    press(kKeyRight);
    EXPECT_EQ(focusedName(scene), "(none)");
    g[0]->setScale(1);
    press(kKeyRight);
    EXPECT_EQ(focusedName(scene), "learn");
    TearDown();

    // A focused node that leaves: the nearest is Back, but Back never takes the focus so.
    SetUp();
    std::vector<Node*> n = layout({{"flag", 164, 450, 100, 100}, {"back", 70, 700, 100, 100}});
    n[1]->setFocusNeverFirst(true);
    scene->focus().focus(n[0]);
    n[0]->removeFromParent();
    frames(1);
    EXPECT_EQ(focusedName(scene), "(none)");
    Node* next = target(n[1]->parent(), {"next flag", 512, 450, 100, 100});
    frames(1);
    EXPECT_EQ(scene->focus().focused(), next);
    TearDown();
}

// focusWhenReady: the focus waits for a node that cannot be tapped yet (a flag growing in from
// scale 0); meanwhile keys do nothing and no other node takes the focus; then it is on that node.
TEST_F(FocusTest, FocusWhenReadyWaitsForItsNodeAndKeysDoNothingMeanwhile) {
    std::vector<Node*> n = layout({{"left", 164, 450, 100, 100}, {"back", 70, 700, 100, 100}});
    Node* middle = target(n[0]->parent(), {"middle", 512, 450, 100, 100});
    middle->setScale(0);
    scene->focus().focus(n[0]);
    scene->focus().focusWhenReady(middle);
    for (int code : {kKeyLeft, kKeyTab, kKeyEnter}) {
        press(code);
        EXPECT_EQ(focusedName(scene), "(none)") << code;
    }
    middle->setScale(0.5f);
    frames(1);
    EXPECT_EQ(scene->focus().focused(), middle);
    press(kKeyLeft);
    EXPECT_EQ(focusedName(scene), "left");

    // A node that leaves before it is ready drops the wait: keys act again, from where the
    // focus last was.
    Node* gone = target(n[0]->parent(), {"gone", 800, 450, 100, 100});
    gone->setScale(0);
    scene->focus().focusWhenReady(gone);
    gone->removeFromParent();
    press(kKeyRight);
    EXPECT_EQ(focusedName(scene), "left");
    press(kKeyRight);
    EXPECT_EQ(focusedName(scene), "middle");
}

/*
 * Builds small node trees under the fixture's scene and checks the boxes, child order, lifetime,
 * running state, colours and draw commands that follow. Geometry, order and cascading are read
 * straight after a change, with no frame between. Tests of release and drawing run frames(1)
 * first, because unowned nodes go at frame end and the draw list is filled during a frame. The
 * order tests compare whole child lists, so they rely on the scene holding nothing but what the
 * test added.
 */
#include <algorithm>

#include "EngineTest.h"

using namespace eng;

class NodeTest : public EngineTest {};

// The tolerance absorbs float rounding from rotation. EXPECT rather than ASSERT lets one failure
// report every side that is off.
static void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

TEST_F(NodeTest, BoundingBoxesFollowAnchorScaleRotationAndParents) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    Node* n = Node::create();
    n->setContentSize({40, 20});
    n->setAnchor({0.5f, 0.5f});
    n->setPosition(10, 10);
    parent->addChild(n);
    // In the parent's space the centre is at (10, 10), so the box starts at 10 - 20 = -10 and 10 -
    // 10 = 0.
    expectRect(n->boundingBox(), -10, 0, 40, 20);
    // The parent doubles and then shifts: x is 100 + 2 * -10 = 80 and y is 50 + 2 * 0 = 50, with
    // the size doubled. The anchor lands on 100 + 20 and 50 + 20.
    expectRect(n->worldBoundingBox(), 80, 50, 80, 40);
    EXPECT_EQ(n->worldAnchorPosition(), Vec2(120, 70));
    n->setRotation(90);  // clockwise: the 40 x 20 box turns into 20 x 40
    // The turn is about the anchor at (10, 10), so the swapped half sizes give 10 - 10 = 0 and 10
    // - 20 = -10.
    expectRect(n->boundingBox(), 0, -10, 20, 40);
    // The world anchor maps back to the middle of the 40 x 20 content, (20, 10), whatever the
    // rotation.
    const Vec2 local = n->convertToNodeSpace({120, 70});
    EXPECT_NEAR(local.x, 20, 1e-3f);
    EXPECT_NEAR(local.y, 10, 1e-3f);
}

TEST_F(NodeTest, SkewOfNinetyDegreesTurnsANodeEdgeOn) {
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchor({0.5f, 0.5f});
    n->setPosition(200, 200);
    scene->addChild(n);
    n->setRotationSkewX(90);
    EXPECT_NEAR(n->worldBoundingBox().size.height, 0, 1e-3f);
    // The flattened box still runs through (200, 200), but a box without area contains no point,
    // not even one on its line.
    EXPECT_FALSE(n->worldBoundingBox().contains({200, 200}));
    // The first skew is undone before the second is set, so each axis is tested alone.
    n->setRotationSkewX(0);
    n->setRotationSkewY(90);
    EXPECT_NEAR(n->worldBoundingBox().size.width, 0, 1e-3f);
    n->setRotationSkewY(0);
    EXPECT_TRUE(n->worldBoundingBox().contains({200, 200}));
}

TEST_F(NodeTest, ScaleZeroGivesAnEmptyBoxThatContainsNothing) {
    Node* n = Node::create();
    n->setContentSize({100, 100});
    n->setPosition(0, 0);
    n->setScale(0);
    scene->addChild(n);
    EXPECT_TRUE(n->worldBoundingBox().empty());
    // The box has collapsed onto (0, 0) and still does not contain that point.
    EXPECT_FALSE(n->worldBoundingBox().contains({0, 0}));
    EXPECT_EQ(n->convertToNodeSpace({1, 1}), Vec2());  // no inverse: soft default, no crash
}

TEST_F(NodeTest, ZOrderSortsChildrenAndTiesKeepInsertionOrder) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 0);
    scene->addChild(c, 1);
    scene->addChild(d, -1);
    EXPECT_EQ(scene->children(), (std::vector<Node*>{d, b, a, c}));
    // The new z shows in the next children() call without a frame in between.
    b->setLocalZOrder(2);
    EXPECT_EQ(scene->children(), (std::vector<Node*>{d, a, c, b}));
    a->setLocalZOrder(2);  // ties keep insertion order: a was added before b
    EXPECT_EQ(scene->children(), (std::vector<Node*>{d, c, a, b}));
}

// A run of z-order changes, additions and removals between reads leaves the children in the
// order a fresh sort by (z, order of adding) gives, whatever reads them next.
TEST_F(NodeTest, ManyZOrderChangesBetweenReadsKeepTheDrawingOrder) {
    std::vector<Node*> kids;
    // z cycles through 0 to 2 and the tag through 0 to 4, so eight children share each tag and a
    // lookup by tag depends on their order.
    for (int i = 0; i < 40; ++i) {
        kids.push_back(Node::create());
        scene->addChild(kids.back(), i % 3, i % 5);
    }
    // The reference is rebuilt from kids at each call, so kids has to mirror every addition to and
    // removal from the scene.
    auto expected = [&] {
        std::vector<Node*> v(kids);
        // kids is kept in order of adding, so a stable sort by z is the reference.
        std::stable_sort(v.begin(), v.end(),
                         [](Node* a, Node* b) { return a->localZOrder() < b->localZOrder(); });
        return v;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The values run from -2 to 3. As 7 % 6 is 1, neighbours step by one: in round 0, child 0
        // gets -2, child 5 gets 3 and child 6 gets -2 again. The cast comes before the
        // subtraction, which would wrap in size_t.
        for (size_t i = 0; i < kids.size(); ++i)
            kids[i]->setLocalZOrder(int((i * 7 + size_t(round) * 3) % 6) - 2);
        if (round == 1) {
            // Added and removed while the order is stale.
            Node* late = Node::create();
            scene->addChild(late, 0, 4);
            kids.push_back(late);
            // The scene must drop the child before kids does, since erasing first would leave a
            // different node at index 3.
            scene->removeChild(kids[3]);
            kids.erase(kids.begin() + 3);
        }
        if (round == 2) {
            // The first child with a tag is the first in drawing order.
            const std::vector<Node*> order = expected();
            Node* firstTagged =
                *std::find_if(order.begin(), order.end(), [](Node* n) { return n->tag() == 2; });
            // This lookup comes before children() is read, so it has to cope with the stale order
            // by itself.
            EXPECT_EQ(scene->childByTag(2), firstTagged);
        }
        EXPECT_EQ(scene->children(), expected());
    }
}

TEST_F(NodeTest, LookupByTagAndNameAndRemoval) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a, 0, 5);
    // The third argument picks the overload: an int is a tag, a std::string a name.
    scene->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(scene->childByTag(5), a);
    EXPECT_EQ(scene->childByName("bee"), b);
    EXPECT_EQ(scene->childByTag(6), nullptr);
    b->removeFromParent();
    EXPECT_EQ(scene->childByName("bee"), nullptr);
    scene->removeChildByTag(5);
    EXPECT_EQ(scene->childCount(), 0);
}

TEST_F(NodeTest, UnownedNodesAreReleasedAtFrameEndOwnedOnesLive) {
    bool loose = false, kept = false, child = false;
    // The result is dropped on purpose: nothing but the creation reference holds this node, and
    // that goes at frame end. Each flag turns true when its node is destroyed.
    Watched::create(&loose);
    Watched* k = Watched::create(&kept);
    scene->addChild(k);
    k->addChild(Watched::create(&child));
    EXPECT_FALSE(loose);
    frames(1);
    EXPECT_TRUE(loose);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(child);
    // The creation references went with the earlier frame, so the scene held the last one and
    // removal destroys the node at once, with no further frame.
    scene->removeAllChildren();
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);  // a parent owns its children
}

TEST_F(NodeTest, RunningFollowsTheSceneAndCleanupStopsTimers) {
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    // A parent alone does not make a node run; c starts when p joins the scene.
    EXPECT_FALSE(c->isRunning());
    scene->addChild(p);
    EXPECT_TRUE(c->isRunning());
    c->schedule([](float) {}, 1, "t");
    c->runAction(MoveBy::create(1, {1, 1}));
    // Holding p keeps it and its child alive after the removal, so c can still be queried.
    Ref<Node> keep(p);
    // The true argument asks for cleanup, which reaches down to the timer and the action on the
    // child.
    p->removeFromParent(true);
    EXPECT_FALSE(c->isRunning());
    EXPECT_FALSE(c->isScheduled("t"));
    EXPECT_EQ(c->runningActionCount(), 0);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked) {
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    scene->addChild(p);
    p->setOpacity(128);
    p->setColor({255, 0, 0});
    c->setOpacity(128);
    // Cascading is off by default, so the child shows its own values despite the parent's.
    EXPECT_EQ(c->displayedOpacity(), 128);
    EXPECT_EQ(c->displayedColor(), (Color3B{255, 255, 255}));
    p->setCascadeOpacity(true);
    p->setCascadeColor(true);
    // Cascaded opacities multiply: 128 * 128 / 255 is about 64.25, shown as 64. White times the
    // parent's red gives red.
    EXPECT_EQ(c->displayedOpacity(), 64);
    EXPECT_EQ(c->displayedColor(), (Color3B{255, 0, 0}));
}

TEST_F(NodeTest, DrawListSkipsInvisibleAndUsesDrawingOrder) {
    auto* tex = Texture::fromPixels(2, 2, std::vector<uint8_t>(16, 255));
    Sprite* back = Sprite::createWithTexture(tex);
    Sprite* front = Sprite::createWithTexture(tex);
    Sprite* hidden = Sprite::createWithTexture(tex);
    // The front sprite is added first, so the order of the commands must come from z and not from
    // insertion.
    scene->addChild(front, 5);
    scene->addChild(back, -5);
    scene->addChild(hidden);
    hidden->setVisible(false);
    front->setOpacity(100);
    frames(1);
    const auto& cmds = Director::drawList().commands();
    // ASSERT stops the test here, because the lines below index both commands.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(std::get<TexturedQuad>(cmds[0]).node, back);
    EXPECT_EQ(std::get<TexturedQuad>(cmds[1]).node, front);
    EXPECT_EQ(std::get<TexturedQuad>(cmds[1]).color.a, 100);
}

TEST_F(NodeTest, ClassNameIsTheDynamicTypeWithoutNamespace) {
    EXPECT_EQ(Sprite::create()->className(), "Sprite");
    EXPECT_EQ(scene->className(), "Scene");
    // The name of a type local to a function can carry that function's name, so the check looks
    // for a part of it instead of the whole.
    struct SceneLocal : Layer {};
    EXPECT_NE(make<SceneLocal>()->className().find("SceneLocal"), std::string::npos);
}

TEST_F(NodeTest, AddingANodeThatHasAParentIsRefusedSoftly) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a);
    scene->addChild(b);
#ifdef NDEBUG
    // The first parent is accepted as usual. The refusal can be observed only where NDEBUG turns
    // assertions off.
    a->addChild(c);
    b->addChild(c);  // the second parent is refused: c stays where it is
    EXPECT_EQ(c->parent(), a);
    EXPECT_EQ(b->childCount(), 0);
    EXPECT_TRUE(Log::contains("already has a parent"));
#else
    GTEST_SKIP() << "debug builds assert on this programmer error";
#endif
}

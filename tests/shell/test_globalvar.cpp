/*
 * Checks the helpers in GlobalVar by calling each one on small hand-built nodes, labels and
 * buttons and comparing the result with numbers worked out by hand. The fixture resets the
 * Director and GlobalVar before each test, because the language and the running scene are shared
 * static state that would otherwise leak from one test into the next. Random helpers are tested by
 * seeding their source, then either replaying the same sequence separately or counting outcomes.
 * The language tests also go through Files and SettingsStore, so they work in a temporary folder
 * of their own and must reset both before they delete it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVar.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"

using namespace eng;

namespace {

// One frame at 60 frames a second, the step given to Director::frame.
constexpr double kFrame = 1.0 / 60.0;

class GlobalVarTest : public testing::Test {
  protected:
    // The log is cleared here because one test looks for a line in it; without this a line from an
    // earlier test could satisfy the check.
    void SetUp() override {
        Director::reset();
        GlobalVar::reset();
        Log::setEchoToStderr(false);
        Log::clear();
    }
    // Echoing to stderr is switched back on, since the flag is global and would stay off for tests
    // of other fixtures in the same program.
    void TearDown() override {
        Director::reset();
        Log::setEchoToStderr(true);
    }
    // The starting text differs from every expected result, so a helper that leaves the label
    // untouched fails the comparison instead of passing by chance.
    static Label* label(const std::string& text = "keep") {
        return Label::createWithSystemFont(text, "sans-serif", 20);
    }
};

}  // namespace

// Every digits value against one value from each column of the padding table, plus the values
// on both sides of each column boundary and negative ones (which count as the first column).
TEST_F(GlobalVarTest, SetLabelWithValuePadsByColumn) {
    struct Case {
        int value, digits;
        const char* text;
    };
    // The number of zeros depends on the column the value falls in, not on the length of the
    // printed text. A negative value counts as one digit wide: -5 with 3 digits gets 3 - 1 = 2
    // zeros and gives "00-5", and -120 with 6 gets five zeros and gives "00000-120". A value wider
    // than `digits` is printed whole, as 12345 with 4 shows.
    const std::vector<Case> cases = {
        {7, 1, "7"},
        {12, 1, "12"},
        {123456, 1, "123456"},
        {-3, 1, "-3"},
        {7, 2, "07"},
        {9, 2, "09"},
        {10, 2, "10"},
        {999, 2, "999"},
        {0, 3, "000"},
        {7, 3, "007"},
        {42, 3, "042"},
        {99, 3, "099"},
        {100, 3, "100"},
        {5000, 3, "5000"},
        {7, 4, "0007"},
        {42, 4, "0042"},
        {123, 4, "0123"},
        {999, 4, "0999"},
        {1000, 4, "1000"},
        {12345, 4, "12345"},
        {7, 5, "00007"},
        {42, 5, "00042"},
        {123, 5, "00123"},
        {1234, 5, "01234"},
        {9999, 5, "09999"},
        {10000, 5, "10000"},
        {654321, 5, "654321"},
        {7, 6, "000007"},
        {42, 6, "000042"},
        {123, 6, "000123"},
        {1234, 6, "001234"},
        {12345, 6, "012345"},
        {99999, 6, "099999"},
        {100000, 6, "100000"},
        {2147483647, 6, "2147483647"},
        {-5, 3, "00-5"},
        {-120, 6, "00000-120"},
    };
    for (const Case& c : cases) {
        Label* l = label();
        GlobalVar::setLabelWithValue(l, c.value, c.digits);
        EXPECT_EQ(l->text(), c.text) << c.value << " with " << c.digits << " digits";
    }
    // Only 1 to 6 are handled digit counts. Outside that range the label keeps its old text rather
    // than showing the value unpadded.
    for (int digits : {0, 7, -1, 100}) {
        Label* l = label("as it was");
        GlobalVar::setLabelWithValue(l, 7, digits);
        EXPECT_EQ(l->text(), "as it was") << digits;
    }
    GlobalVar::setLabelWithValue(nullptr, 7, 4);  // no label: nothing to do, no crash
}

// Both parts are padded to two digits, and minutes do not roll over into hours. For 550 seconds,
// 550 / 60 is 9 with 10 left over, giving "09:10"; 6000 gives "100:00", where the minutes simply
// grow to three digits.
TEST_F(GlobalVarTest, SetLabelTimerShowsMinutesAndSeconds) {
    const std::map<int, std::string> cases = {
        {0, "00:00"},   {5, "00:05"},   {59, "00:59"},  {60, "01:00"},  {65, "01:05"},   {550, "09:10"},
        {599, "09:59"}, {600, "10:00"}, {605, "10:05"}, {610, "10:10"}, {3599, "59:59"}, {6000, "100:00"},
    };
    for (const auto& [seconds, text] : cases) {
        Label* l = label();
        GlobalVar::setLabelTimer(l, seconds);
        EXPECT_EQ(l->text(), text) << seconds;
    }
}

TEST_F(GlobalVarTest, SetAnchorKeepsTheNodeInPlace) {
    struct Case {
        Vec2 pos, anchorFrom, anchorTo;
        Size size;
        float sx, sy;
        Vec2 expected;
    };
    // The expected position is the old one plus (new anchor - old anchor) * size * scale on each
    // axis. In the third case x is 10 + 1 * 40 * 2 = 90 and y is 20 + 1 * 30 * 0.5 = 35. In the
    // last case the y scale is 0, so the anchor change moves nothing.
    const std::vector<Case> cases = {
        {{100, 100}, {0.5f, 0.5f}, {0.5f, 1.0f}, {50, 20}, 1, 1, {100, 110}},
        {{100, 100}, {0.5f, 0.5f}, {0.0f, 0.0f}, {50, 20}, 1, 1, {75, 90}},
        {{10, 20}, {0, 0}, {1, 1}, {40, 30}, 2, 0.5f, {90, 35}},
        {{0, 0}, {0.5f, 0.5f}, {0.5f, 1.0f}, {80, 60}, 1, 0, {0, 0}},  // flat: nothing to move
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchor(c.anchorFrom);
        n->setScale(c.sx, c.sy);
        n->setPosition(c.pos);
        // Taken before the anchor changes, so that the comparison below does not depend on the
        // hand-computed positions.
        const Rect before = n->boundingBox();
        GlobalVar::setAnchor(n, c.anchorTo);
        EXPECT_EQ(n->anchor(), c.anchorTo);
        EXPECT_FLOAT_EQ(n->position().x, c.expected.x);
        EXPECT_FLOAT_EQ(n->position().y, c.expected.y);
        // Visually in place: the same box as before.
        const Rect after = n->boundingBox();
        EXPECT_NEAR(after.origin.x, before.origin.x, 1e-3);
        EXPECT_NEAR(after.origin.y, before.origin.y, 1e-3);
    }
}

// The parent is 200 by 100 and centred on (400, 300), so its lower left corner is at (300, 250)
// and its centre is (100, 50) in its own space. All the expected positions below follow from these
// two points.
TEST_F(GlobalVarTest, AddChildFromParentConvertsThePosition) {
    Node* parent = Node::create();
    parent->setContentSize({200, 100});
    parent->setAnchor({0.5f, 0.5f});
    parent->setPosition(400, 300);

    // Centred: a position relative to the parent's centre.
    Node* a = Node::create();
    a->setPosition(10, -5);
    // The type of the third argument picks the form: a bool says whether to centre, an int is a
    // z-order, and two floats are an offset. Here the result is (100 + 10, 50 - 5) = (110, 45).
    GlobalVar::addChildFromParent(a, parent, true);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(a->position(), Vec2(110, 45));
    EXPECT_EQ(a->localZOrder(), 0);

    // Not centred: stays where it was in the parent's parent's space.
    Node* b = Node::create();
    b->setPosition(450, 320);
    GlobalVar::addChildFromParent(b, parent, false);
    // 450 - 300 = 150 and 320 - 250 = 70. The world position checked next must still be the one
    // set before the node had a parent.
    EXPECT_EQ(b->position(), Vec2(150, 70));
    EXPECT_NEAR(b->worldAnchorPosition().x, 450, 1e-3);
    EXPECT_NEAR(b->worldAnchorPosition().y, 320, 1e-3);

    // The z form is the centred form plus a z-order.
    Node* c = Node::create();
    c->setPosition(-20, 30);
    GlobalVar::addChildFromParent(c, parent, 7);
    // (100 - 20, 50 + 30) = (80, 80).
    EXPECT_EQ(c->position(), Vec2(80, 80));
    EXPECT_EQ(c->localZOrder(), 7);

    // The offset form: centre + own position + offset.
    Node* d = Node::create();
    d->setPosition(5, 6);
    GlobalVar::addChildFromParent(d, parent, 1.5f, -2.0f);
    // x is 100 + 5 + 1.5 and y is 50 + 6 - 2.
    EXPECT_EQ(d->position(), Vec2(106.5f, 54));
    EXPECT_EQ(parent->childCount(), 4);
}

TEST_F(GlobalVarTest, AddChildNodeToButtonPlacesOneDecorationPerImage) {
    auto image = [] {
        Node* n = Node::create();
        n->setContentSize({120, 80});
        return n;
    };
    ImageButton* button = ImageButton::create(image(), image(), image());
    button->setPosition(300, 200);
    // Three separate nodes are needed because a node has one parent, and each of the button's
    // images gets its own decoration.
    Node* nodes[3] = {Node::create(), Node::create(), Node::create()};
    GlobalVar::addChildNodeToButton(nodes[0], nodes[1], nodes[2], button, false, 4, -3);
    Node* images[3] = {button->normalImage(), button->pressedImage(), button->disabledImage()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nodes[i]->parent(), images[i]);
        // Centre of the 120 by 80 image plus the offset: (60 + 4, 40 - 3).
        EXPECT_EQ(nodes[i]->position(), Vec2(64, 37));
        // With cascading on, a tint or fade of a button image reaches its decoration as well.
        EXPECT_TRUE(images[i]->cascadesColor());
        EXPECT_TRUE(images[i]->cascadesOpacity());
    }

    // keepPlace: a position given in the button's parent's space, made relative to the button.
    ImageButton* other = ImageButton::create(image(), image(), image());
    other->setPosition(300, 200);
    Node* kept[3] = {Node::create(), Node::create(), Node::create()};
    for (Node* k : kept) k->setPosition(310, 190);
    GlobalVar::addChildNodeToButton(kept[0], kept[1], kept[2], other, true, 99, 99);
    // The node was 10 right of and 10 below the button's position, so it lands at (60 + 10, 40 -
    // 10). The offsets of 99 are passed to show that they are ignored when the place is kept.
    for (Node* k : kept) EXPECT_EQ(k->position(), Vec2(70, 30));
}

TEST_F(GlobalVarTest, LabelAndSpriteFormsDecorateWithCopies) {
    auto image = [] {
        Node* n = Node::create();
        n->setContentSize({100, 50});
        return n;
    };
    ImageButton* button = ImageButton::create(image(), image(), image());
    Label* l =
        Label::createWithSystemFont("Rate", "sans-serif", 28, Size(90, 40), HAlign::Center, VAlign::Center);
    // The text colour and the node colour are separate properties with different values here, so
    // copying one into the other would be noticed.
    l->setTextColor({147, 61, 2, 255});
    l->setColor({200, 100, 50});
    l->setTag(42);
    l->setShrinkToFit(17);
    GlobalVar::addChildNodeToButton(l, button, false, 0, 0);
    Node* images[3] = {button->normalImage(), button->pressedImage(), button->disabledImage()};
    // The label passed in is itself used for the normal image; only the pressed and disabled
    // images get copies.
    ASSERT_EQ(images[0]->childCount(), 1);
    EXPECT_EQ(images[0]->children()[0], l);
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(images[i]->childCount(), 1);
        auto* copy = dynamic_cast<Label*>(images[i]->children()[0]);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, l);
        EXPECT_EQ(copy->text(), "Rate");
        EXPECT_EQ(copy->fontSize(), 28);
        EXPECT_EQ(copy->dimensions(), Size(90, 40));
        EXPECT_EQ(copy->hAlign(), HAlign::Center);
        EXPECT_EQ(copy->vAlign(), VAlign::Center);
        EXPECT_EQ(copy->textColor(), (Color4B{147, 61, 2, 255}));
        EXPECT_EQ(copy->color(), (Color3B{200, 100, 50}));
        EXPECT_EQ(copy->tag(), 42);
        EXPECT_EQ(copy->shrinkMinFontSize(), 17) << "the overflow mode is copied too";
        EXPECT_EQ(copy->position(), Vec2(50, 25));
    }

    ImageButton* b2 = ImageButton::create(image(), image(), image());
    // Four bytes for each of the 8 * 4 pixels.
    Texture* tex = Texture::fromPixels(8, 4, std::vector<uint8_t>(8 * 4 * 4, 200), "icon.png");
    Sprite* s = Sprite::createWithTexture(tex);
    ASSERT_NE(s, nullptr);
    // Each property is given a value other than its usual default, so a copy that skips one of
    // them fails its check below.
    s->setScale(0.5f, 2.0f);
    s->setRotation(30);
    s->setOpacity(100);
    s->setName("icon");
    s->setLocalZOrder(3);
    s->setVisible(false);
    GlobalVar::addChildNodeToButton(s, b2, false, 10, 0);
    for (Node* img : {b2->pressedImage(), b2->disabledImage()}) {
        ASSERT_EQ(img->childCount(), 1);
        auto* copy = dynamic_cast<Sprite*>(img->children()[0]);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, s);
        // The copy shares the texture object and does not duplicate the pixels.
        EXPECT_EQ(copy->texture(), tex);
        // The content size stays that of the texture, because scale is held separately.
        EXPECT_EQ(copy->contentSize(), Size(8, 4));
        EXPECT_EQ(copy->scaleX(), 0.5f);
        EXPECT_EQ(copy->scaleY(), 2.0f);
        EXPECT_EQ(copy->rotation(), 30);
        EXPECT_EQ(copy->opacity(), 100);
        EXPECT_EQ(copy->name(), "icon");
        EXPECT_EQ(copy->localZOrder(), 3);
        EXPECT_FALSE(copy->isVisible());
        EXPECT_EQ(copy->position(), Vec2(60, 25));
    }
}

TEST_F(GlobalVarTest, CloneBoundingBoxWithScale) {
    Node* n = Node::create();
    n->setContentSize({100, 40});
    n->setAnchor({0.5f, 0.5f});
    n->setPosition(200, 100);
    // The node's own box starts at (200 - 50, 100 - 20) = (150, 80). Scaling changes only the
    // width and height, so the box shrinks towards that corner and not towards its centre.
    const Rect a = GlobalVar::cloneBoundingBoxWithScale(n, 0.5f);
    EXPECT_EQ(a, Rect(150, 80, 50, 20));
    // Separate factors for each axis: 100 * 2 = 200 and 40 * 0.25 = 10. The offset (10, -5) then
    // moves the corner to (160, 75).
    const Rect b = GlobalVar::cloneBoundingBoxWithScale(n, 2.0f, 0.25f, 10, -5);
    EXPECT_EQ(b, Rect(160, 75, 200, 10));
}

TEST_F(GlobalVarTest, LayerCleanupStopsLayerAndChildrenButNotGrandchildren) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    layer->addChild(child);
    scene->addChild(layer);
    Director::runFirstScene(scene);

    // Each of the three levels gets both a scheduled callback and an action, since the cleanup has
    // to stop the two kinds separately. The moves last 10 seconds, far longer than the nine frames
    // run here, so an action count of 0 means it was stopped and not that it finished.
    int layerTicks = 0, childTicks = 0, grandTicks = 0;
    layer->schedule([&](float) { ++layerTicks; }, 0, "l");
    child->schedule([&](float) { ++childTicks; }, 0, "c");
    grandchild->schedule([&](float) { ++grandTicks; }, 0, "g");
    layer->runAction(MoveBy::create(10, {100, 0}));
    child->runAction(MoveBy::create(10, {100, 0}));
    grandchild->runAction(MoveBy::create(10, {100, 0}));
    for (int i = 0; i < 3; ++i) Director::frame(kFrame);
    // Proves that the callbacks were really running; otherwise the unchanged counts after the
    // cleanup would prove nothing.
    ASSERT_GT(layerTicks, 0);
    ASSERT_GT(grandTicks, 0);

    GlobalVar::layerCleanup(layer);
    // Counts and positions are noted right after the cleanup, so any later change must come from
    // the six frames that follow.
    const int l0 = layerTicks, c0 = childTicks, g0 = grandTicks;
    const float lx = layer->position().x, cx = child->position().x, gx = grandchild->position().x;
    for (int i = 0; i < 6; ++i) Director::frame(kFrame);

    EXPECT_EQ(layerTicks, l0);
    EXPECT_EQ(childTicks, c0);
    EXPECT_EQ(layer->position().x, lx);
    EXPECT_EQ(child->position().x, cx);
    EXPECT_EQ(layer->runningActionCount(), 0);
    EXPECT_EQ(child->runningActionCount(), 0);
    // The grandchild keeps running.
    EXPECT_EQ(grandTicks, g0 + 6);
    EXPECT_GT(grandchild->position().x, gx);
    EXPECT_EQ(grandchild->runningActionCount(), 1);
}

// For count < 2 the C library's sequence is not touched: the next rand() after the call is the
// first one of the seeded sequence.
TEST_F(GlobalVarTest, ShuffleOfFewerThanTwoDrawsNothing) {
    std::srand(1234);
    const int first = std::rand();
    for (unsigned count : {0u, 1u}) {
        int values[1] = {5};
        // Seeded again on each pass, because the rand() call in the check below uses up a number.
        std::srand(1234);
        GlobalVar::shuffle(values, count);
        EXPECT_EQ(std::rand(), first) << count;
        EXPECT_EQ(values[0], 5);
    }
    std::srand(1234);
    // A null array is refused before any draw, even with a count that would otherwise need nine.
    GlobalVar::shuffle(nullptr, 10);
    EXPECT_EQ(std::rand(), first);
}

// count - 1 draws, a permutation of the input, and every ordering of three about equally often.
TEST_F(GlobalVarTest, ShuffleIsAPermutationDrawingCountMinusOneNumbers) {
    std::srand(99);
    std::vector<int> expectedSeq;
    for (int i = 0; i < 10; ++i) expectedSeq.push_back(std::rand());

    std::srand(99);
    int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    GlobalVar::shuffle(values, 8);
    // Indexes 0 to 6 went to the shuffle, so the next number is the one at index 7. A different
    // number of draws would shift every later use of rand() in a seeded run.
    EXPECT_EQ(std::rand(), expectedSeq[7]);  // seven numbers were drawn
    std::multiset<int> seen(std::begin(values), std::end(values));
    EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // The first swap partner follows from the first draw.
    std::srand(99);
    int two[2] = {10, 20};
    GlobalVar::shuffle(two, 2);
    // The draw is split into halves: 2147483647 / 2 + 1 is 1073741824, and a draw from there
    // upwards picks the second element as the partner. Below it the element is swapped with itself
    // and the order stays. This relies on rand() reaching up to 2147483647.
    const bool swapped = static_cast<unsigned>(expectedSeq[0]) >= 2147483647u / 2 + 1;
    EXPECT_EQ(two[0], swapped ? 20 : 10);

    std::srand(7);
    std::map<std::vector<int>, int> orders;
    const int runs = 60000;
    for (int r = 0; r < runs; ++r) {
        std::vector<int> v = {1, 2, 3};
        GlobalVar::shuffle(v.data(), 3);
        ++orders[v];
    }
    EXPECT_EQ(orders.size(), 6u);
    // Each of the six orderings is expected 10000 times, give or take 1000. The seed is fixed, so
    // the outcome does not vary between runs with the same C library.
    for (const auto& [order, n] : orders) EXPECT_NEAR(n, runs / 6, runs / 60);
}

TEST_F(GlobalVarTest, GetRandomDrawsFromTheSharedTwister) {
    SharedRandom::seed(2024);
    std::vector<int> got;
    for (int i = 0; i < 50; ++i) got.push_back(GlobalVar::getRandom(-3, 12));
    std::mt19937 reference(2024);
    std::vector<int> expected;
    // A new distribution is built for each draw, so nothing carries over between draws except the
    // generator's state. Comparing the whole list also catches an extra or missing draw, which
    // would shift all later values.
    for (int i = 0; i < 50; ++i) expected.push_back(std::uniform_int_distribution<int>(-3, 12)(reference));
    EXPECT_EQ(got, expected);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GlobalVar::getRandom(1, 1), 1);
    for (int v : got) {
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 12);
    }
}

TEST_F(GlobalVarTest, GetRandomHurufClampsToTheAlphabet) {
    SharedRandom::seed(5);
    std::set<std::string> letters;
    // With 3000 draws over 26 letters, each letter is expected about 115 times, so all of them
    // should turn up.
    for (int i = 0; i < 3000; ++i) {
        const std::string s = GlobalVar::getRandomHuruf(-4, 40);
        ASSERT_EQ(s.size(), 1u);
        ASSERT_GE(s[0], 'A');
        ASSERT_LE(s[0], 'Z');
        letters.insert(s);
    }
    EXPECT_EQ(letters.size(), 26u);
    // Indexes count from 0 for 'A', so 3 is "D". In the next two calls only one index is left
    // inside 0 to 25.
    EXPECT_EQ(GlobalVar::getRandomHuruf(3, 3), "D");
    EXPECT_EQ(GlobalVar::getRandomHuruf(25, 99), "Z");
    EXPECT_EQ(GlobalVar::getRandomHuruf(-10, 0), "A");
    // Nothing left after clamping: empty text and one log line, not undefined behaviour.
    EXPECT_EQ(GlobalVar::getRandomHuruf(30, 40), "");
    EXPECT_TRUE(Log::contains("getRandomHuruf"));
}

// The run's language (--lang) is not stored, and getLanguage keeps it over the stored value.
TEST_F(GlobalVarTest, RunLanguageStoresNothingAndOutlastsTheStoredValue) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("kb_globalvar_run_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Files::setWritablePath(dir.string());
    SettingsStore::reset();
    // Each stored value is paired with each run language, so both agreement and conflict between
    // the two are covered.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        SettingsStore::setInt("USER_LANG", stored);
        for (int run : {0, 1}) {
            // Clears the run language of the previous pass; the stored setting is unaffected by
            // it.
            GlobalVar::reset();
            GlobalVar::setRunLanguage(run);
            EXPECT_EQ(GlobalVar::language, run);
            EXPECT_EQ(GlobalVar::getLanguage(), run);
            EXPECT_EQ(GlobalVar::language, run);
            // The default of -1 is neither language, so a missing entry cannot be mistaken for a
            // stored 0.
            EXPECT_EQ(SettingsStore::getInt("USER_LANG", -1), stored) << "nothing stored";
        }
        GlobalVar::reset();
        EXPECT_EQ(GlobalVar::getLanguage(), stored) << "without a run language the stored one is read";
    }
    SettingsStore::reset();
    Files::reset();
    std::filesystem::remove_all(dir);
}

TEST_F(GlobalVarTest, LanguageMirrorsTheStoredSetting) {
    const auto dir = std::filesystem::temp_directory_path() / ("kb_globalvar_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Files::setWritablePath(dir.string());
    SettingsStore::reset();
    // With an empty folder there is no stored value, and the language falls back to 0.
    EXPECT_EQ(GlobalVar::getLanguage(), 0);
    GlobalVar::setLanguage(1);
    EXPECT_EQ(GlobalVar::language, 1);
    EXPECT_EQ(SettingsStore::getInt("USER_LANG", -1), 1);
    // The static copy is made wrong on purpose, so the 1 read below can only come from the stored
    // setting.
    GlobalVar::language = 0;
    SettingsStore::reset();  // as after a restart
    Files::setWritablePath(dir.string());
    EXPECT_EQ(GlobalVar::getLanguage(), 1);
    EXPECT_EQ(GlobalVar::language, 1);
    SettingsStore::reset();
    Files::reset();
    std::filesystem::remove_all(dir);
}

/*
 * Builds a JSON picture of the scene tree by walking it from the running scene's children down.
 * Each node adds its common properties first, then fields that depend on its type, then its
 * children by recursion. It only reads the tree, so a dump shows the state left by the last frame
 * or command.
 */
#include "engine/headless/SceneDump.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"

namespace eng {
namespace {
// Three decimals: enough for design units, and stable across float noise.
double r3(double v) {
    // 12.34567 becomes 12.346. A tiny negative such as -0.0001 rounds to minus zero, which the
    // next line replaces.
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}
}  // namespace

// `n` must not be null.
Json SceneDump::node(const Node* n) {
    Json j = Json::object();
    j["class"] = n->className();
    j["name"] = n->name();
    j["tag"] = n->tag();
    const Vec2 p = n->worldAnchorPosition();
    j["x"] = r3(p.x);
    j["y"] = r3(p.y);
    j["sx"] = r3(n->scaleX());
    j["sy"] = r3(n->scaleY());
    j["rotation"] = r3(n->rotation());
    // The two angles are written only when they differ, so a reader should expect these keys to be
    // missing on most plain rotations.
    if (n->rotationSkewX() != n->rotationSkewY()) {
        j["rotationX"] = r3(n->rotationSkewX());
        j["rotationY"] = r3(n->rotationSkewY());
    }
    j["opacity"] = n->opacity();
    j["visible"] = n->isVisible();
    j["z"] = n->localZOrder();
    const Rect b = n->worldBoundingBox();
    j["box"] = Json::array({r3(b.origin.x), r3(b.origin.y), r3(b.size.width), r3(b.size.height)});
    // The keys that follow depend on the type, and "picture" is left out when there is no texture.
    // A progress bar takes its picture from the sprite it holds.
    if (auto* s = dynamic_cast<const Sprite*>(n)) {
        if (s->texture()) j["picture"] = s->texture()->path();
    } else if (auto* pb = dynamic_cast<const ProgressBar*>(n)) {
        if (pb->sprite() && pb->sprite()->texture()) j["picture"] = pb->sprite()->texture()->path();
        j["percentage"] = r3(pb->percentage());
    } else if (auto* l = dynamic_cast<const Label*>(n)) {
        j["text"] = l->text();
    }
    // Present only on the node that has the focus; elsewhere the key is missing, not false.
    if (const Scene* scene = Director::runningScene(); scene && scene->focus().focused() == n)
        j["focused"] = true;
    // Made an array explicitly so that a node without children gives [] and not null.
    Json kids = Json::array();
    for (const Node* c : n->children()) kids.push_back(node(c));
    j["children"] = std::move(kids);
    return j;
}

Json SceneDump::runningScene() {
    Scene* s = Director::runningScene();
    Json nodes = Json::array();
    if (s)
        for (const Node* c : s->children()) nodes.push_back(node(c));
    // A scene without a name is listed under its class name. With no running scene the name is ""
    // and the node list is empty, so the shape of the result stays the same.
    return Json{{"scene", s ? (s->name().empty() ? s->className() : s->name()) : ""},
                {"nodes", std::move(nodes)}};
}

}  // namespace eng

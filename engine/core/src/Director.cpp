#include "engine/core/Director.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/MainQueue.h"
#include "engine/core/AlertOverlay.h"
#include "engine/core/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Backend.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TextureCache.h"
#include "engine/core/View.h"

namespace eng {
namespace {

// Frame deltas do not sum exactly; a transition within this much of its end is over.
constexpr double kSlack = 1e-6;
// The tiled fade's grid and the share of its length each tile takes to fade.
constexpr int kTileCols = 16, kTileRows = 12;
constexpr float kTileFadeShare = 0.25f;

// There is one slot, so a request made before the last one was performed overwrites it. A pop
// carries no scene.
struct Pending {
    enum class Op { Replace, Push, Pop } op = Op::Replace;
    Ref<Scene> scene;
    Transition transition;
};

// The outgoing scene has already left the stack, so this reference is what keeps it alive while it
// is still drawn.
struct Running {
    Ref<Scene> outgoing, incoming;
    Transition transition;
    double elapsed = 0;
};

struct State {
    std::vector<Ref<Scene>> stack;
    std::optional<Pending> pending;
    std::optional<Running> transition;
    bool ended = false;
    // The host may stop and restart the loop from its own thread (pause/resume callbacks).
    std::atomic<bool> loopRunning{true};
    double interval = 1.0 / 60.0;
    DrawList list;
    Backend* backend = nullptr;
    long frames = 0;
    // A scene left during this frame: once the pool has let go of what it held, the pictures
    // nobody shows any more leave the texture cache.
    bool sceneLeft = false;
};

State& st() {
    static State s;
    return s;
}

// The name the stream reports: the scene's own, else the class of its content layer (which
// then becomes the scene's name, so dumps agree).
std::string sceneName(Scene* s) {
    if (!s) return "";
    if (s->name().empty()) {
        if (!s->children().empty()) {
            // The content layer is the first child the factory added; with z-orders in play it
            // is the one with tag 1 when there is one.
            Node* content = s->childByTag(1);
            if (!content) content = s->children().front();
            s->setName(content->className());
        } else {
            return s->className();
        }
    }
    return s->name();
}

void emitScene(Scene* s, const char* transition, double duration) {
    // Durations are given as floats (0.2f is 0.200000003 as a double): report what was meant.
    const double d = std::round(duration * 1000.0) / 1000.0;
    Json fields{{"name", sceneName(s)}, {"transition", transition}};
    // A duration under half a millisecond rounds to zero, and zero is written as an integer.
    if (d == 0)
        fields["duration"] = 0;
    else
        fields["duration"] = d;
    EventStream::emit("scene", fields);
}

void leave(Scene* s) {
    if (!s) return;
    // A scene covered by a push has already had its onExit(), so that is skipped here, but
    // cleanup() is still due.
    if (s->isRunning()) s->onExit();
    s->cleanup();
}

void finishTransition() {
    State& s = st();
    // The copy holds the outgoing scene past the reset, and code run by leave() already sees that
    // no transition is active.
    Running r = *s.transition;
    s.transition.reset();
    leave(r.outgoing.get());
    s.sceneLeft = true;
    // r goes out of scope here and releases the outgoing scene.
}

void perform(Pending p) {
    State& s = st();
    switch (p.op) {
        case Pending::Op::Replace: {
            if (s.stack.empty()) {
                s.stack.push_back(p.scene);
                p.scene->onEnter();
                return;
            }
            Ref<Scene> old = s.stack.back();
            const bool animated = p.transition.kind != Transition::Kind::None && p.transition.duration > 0;
            // The stack changes before onEnter() is called, so runningScene() returns the new
            // scene from inside it.
            s.stack.back() = p.scene;
            if (animated) {
                Running r;
                // The old scene gets no onExit() yet: both scenes run during the transition, and
                // finishTransition() makes the old one leave.
                r.outgoing = old;
                r.incoming = p.scene;
                r.transition = p.transition;
                s.transition = r;
                p.scene->onEnter();
            } else {
                leave(old.get());
                s.sceneLeft = true;
                p.scene->onEnter();
            }
            return;
        }
        case Pending::Op::Push:
            // The covered scene exits without cleanup() and stays on the stack, because a later
            // pop enters it again.
            if (!s.stack.empty() && s.stack.back()->isRunning()) s.stack.back()->onExit();
            s.stack.push_back(p.scene);
            p.scene->onEnter();
            return;
        case Pending::Op::Pop: {
            if (s.stack.empty()) return;
            Ref<Scene> top = s.stack.back();
            s.stack.pop_back();
            leave(top.get());
            s.sceneLeft = true;
            if (s.stack.empty()) {
                // Popping the last scene ends the program's run instead of leaving an empty stage
                // to enter.
                s.ended = true;
                return;
            }
            s.stack.back()->onEnter();
            return;
        }
    }
}

// A pending change waits while a transition runs, and is performed in the same step that finishes
// it. A transition started here keeps elapsed at 0 for this frame, so its first picture is drawn
// at p = 0.
void step4(double dt) {
    State& s = st();
    if (s.transition) {
        s.transition->elapsed += dt;
        if (s.transition->elapsed + kSlack >= s.transition->transition.duration) finishTransition();
    }
    if (!s.transition && s.pending) {
        Pending p = std::move(*s.pending);
        // The slot is emptied before perform(), so a scene that requests another change from its
        // onEnter() fills it afresh for the next frame.
        s.pending.reset();
        perform(std::move(p));
    }
}

void visitScene(Scene* scene, DrawList& out) {
    if (scene) scene->visit(out, Affine(), 255, Color3B{});
}

void drawTransition(const Running& r, DrawList& out) {
    const Size v = View::visibleSize();
    const float p = float(std::clamp(r.elapsed / std::max(1e-6, double(r.transition.duration)), 0.0, 1.0));
    // Records a scene between begin and end markers; a later DrawTarget or DrawTiles with the same
    // id places that picture.
    auto target = [&](int id, Scene* scene) {
        out.add(BeginTarget{id});
        visitScene(scene, out);
        out.add(EndTarget{id});
    };
    constexpr int kOld = 0, kNew = 1;
    using K = Transition::Kind;
    switch (r.transition.kind) {
        case K::Fade: {
            // First half: the old scene darkens to black; second half: the new one comes out of it.
            SolidQuad black;
            black.corners[0] = {0, 0};
            black.corners[1] = {v.width, 0};
            black.corners[2] = {v.width, v.height};
            black.corners[3] = {0, v.height};
            // At p = 0.25 the black quad has alpha 128 over the old scene. At p = 0.5 the new
            // scene takes over under full black (255), which hides the switch, and at p = 0.75
            // alpha is 128 again.
            if (p < 0.5f) {
                target(kOld, r.outgoing.get());
                out.add(DrawTarget{kOld, {}, 1});
                black.color = {0, 0, 0, uint8_t(std::lround(p * 2 * 255))};
            } else {
                target(kNew, r.incoming.get());
                out.add(DrawTarget{kNew, {}, 1});
                black.color = {0, 0, 0, uint8_t(std::lround((1 - (p - 0.5f) * 2) * 255))};
            }
            out.add(black);
            return;
        }
        case K::SlideInTop:
        case K::SlideInBottom:
        case K::SlideInLeft:
        case K::SlideInRight:
        case K::MoveInLeft:
        case K::MoveInTop: {
            // The new scene starts one screen away on its edge's side and arrives at 0; a slide
            // pushes the old one away by the same amount, a move leaves it in place under it.
            Vec2 from;
            switch (r.transition.kind) {
                case K::SlideInTop:
                case K::MoveInTop:
                    from = {0, v.height};
                    break;
                case K::SlideInBottom:
                    from = {0, -v.height};
                    break;
                case K::SlideInLeft:
                case K::MoveInLeft:
                    from = {-v.width, 0};
                    break;
                default:
                    from = {v.width, 0};
                    break;
            }
            const bool push = r.transition.kind != K::MoveInLeft && r.transition.kind != K::MoveInTop;
            // On a view 800 wide, SlideInLeft at p = 0.25 puts the new scene at x = -600 and the
            // old one at x = 200, so their edges stay together.
            const Vec2 inOffset = from * (1 - p);
            const Vec2 outOffset = push ? (from * -p) : Vec2();
            target(kOld, r.outgoing.get());
            target(kNew, r.incoming.get());
            out.add(DrawTarget{kOld, outOffset, 1});
            out.add(DrawTarget{kNew, inOffset, 1});
            return;
        }
        case K::TilesTopRight:
        case K::TilesBottomLeft: {
            target(kOld, r.outgoing.get());
            target(kNew, r.incoming.get());
            // The new scene is drawn whole underneath, and the old one covers it in tiles that
            // vanish one by one.
            out.add(DrawTarget{kNew, {}, 1});
            DrawTiles tiles;
            tiles.id = kOld;
            const float tw = v.width / kTileCols, th = v.height / kTileRows;
            // The largest i + j is 15 + 11 = 26, which makes the last tile's distance exactly 1.
            const float span = float(kTileCols + kTileRows - 2);
            for (int j = 0; j < kTileRows; ++j)
                for (int i = 0; i < kTileCols; ++i) {
                    // Distance of the tile along the sweep: 0 at the starting corner, 1 at the end.
                    const float along = r.transition.kind == K::TilesTopRight
                                            ? float(i + j) / span
                                            : float((kTileCols - 1 - i) + (kTileRows - 1 - j)) / span;
                    // A tile starts to fade at p = along * 0.75 and takes 0.25 of the progress:
                    // halfway along the sweep it fades from 0.375 to 0.625, and the last tile
                    // finishes at p = 1.
                    const float fade =
                        std::clamp((p - along * (1 - kTileFadeShare)) / kTileFadeShare, 0.0f, 1.0f);
                    if (fade >= 1) continue;
                    tiles.tiles.push_back({Rect(float(i) * tw, float(j) * th, tw, th), 1 - fade});
                }
            out.add(std::move(tiles));
            return;
        }
        case K::None:
            visitScene(r.incoming.get(), out);
            return;
    }
}

}  // namespace

void Director::runFirstScene(Scene* scene) {
    if (!scene) return;
    State& s = st();
    Ref<Scene> keep(scene);
    // replaceScene() reports the scene itself, so returning here avoids a second event.
    if (!s.stack.empty()) {
        replaceScene(scene);
        return;
    }
    emitScene(scene, "none", 0);
    s.stack.push_back(scene);
    scene->onEnter();
}

void Director::replaceScene(Scene* scene, Transition t) {
    if (!scene) return;
    State& s = st();
    const bool animated = t.kind != Transition::Kind::None && t.duration > 0;
    emitScene(scene, animated ? Transition::name(t.kind) : "none", animated ? double(t.duration) : 0.0);
    // With no scene to leave there is nothing to wait for, so the scene enters now rather than in
    // step4().
    if (s.stack.empty()) {
        s.stack.push_back(scene);
        scene->onEnter();
        return;
    }
    s.pending = Pending{Pending::Op::Replace, scene, t};
}

// Unlike a replace, a push waits for step4() even when the stack is empty.
void Director::pushScene(Scene* scene) {
    if (!scene) return;
    emitScene(scene, "push", 0);
    st().pending = Pending{Pending::Op::Push, scene, {}};
}

void Director::popScene() {
    State& s = st();
    // The reported name comes from the stack as it is now. With one scene or none there is nothing
    // below, and the name is empty.
    Scene* below = s.stack.size() >= 2 ? s.stack[s.stack.size() - 2].get() : nullptr;
    EventStream::emit("scene",
                      Json{{"name", below ? sceneName(below) : ""}, {"transition", "pop"}, {"duration", 0}});
    s.pending = Pending{Pending::Op::Pop, nullptr, {}};
}

Scene* Director::runningScene() {
    return st().stack.empty() ? nullptr : st().stack.back().get();
}

// A pending scene comes before the incoming one of a running transition. A pending pop has no
// scene, so it falls through to the transition.
Scene* Director::nextScene() {
    State& s = st();
    if (s.pending && s.pending->scene) return s.pending->scene.get();
    return s.transition ? s.transition->incoming.get() : nullptr;
}

bool Director::isInTransition() {
    return st().transition.has_value();
}
int Director::sceneStackSize() {
    return static_cast<int>(st().stack.size());
}

Size Director::visibleSize() {
    return View::visibleSize();
}
Vec2 Director::visibleOrigin() {
    return View::visibleOrigin();
}
Size Director::windowSize() {
    return View::windowSize();
}

void Director::end() {
    st().ended = true;
}
bool Director::hasEnded() {
    return st().ended;
}

void Director::stopFrameLoop() {
    st().loopRunning = false;
}
void Director::startFrameLoop() {
    st().loopRunning = true;
}
bool Director::isFrameLoopRunning() {
    return st().loopRunning;
}
// Zero and negative intervals are ignored. The value is kept for whoever drives the loop; frame()
// advances by the dt it is given.
void Director::setFrameInterval(double seconds) {
    if (seconds > 0) st().interval = seconds;
}
double Director::frameInterval() {
    return st().interval;
}

// The clock and the stream's time advance even while the loop is stopped, but nothing else happens
// then. Scene changes come after input and timers, so a request made in either can take effect in
// this same frame.
void Director::frame(double dt) {
    State& s = st();
    Clock::advance(dt);
    EventStream::setTime(Clock::now());
    if (!s.loopRunning) return;
    ++s.frames;
    MainQueue::drain();                       // 1
    EventDispatcher::deliverQueued();         // 2
    Scheduler::tick(static_cast<float>(dt));  // 3 (timers, then actions)
    step4(dt);                                // 4
    buildDrawList(s.list);                    // 5
    if (s.backend) s.backend->present(s.list);
    AutoreleasePool::drain();  // 6
    if (s.sceneLeft) {
        s.sceneLeft = false;
        TextureCache::removeUnused();
    }
}

const DrawList& Director::drawList() {
    return st().list;
}

void Director::buildDrawList(DrawList& out) {
    State& s = st();
    out.clear();
    out.setViewSize(View::visibleSize());
    if (s.transition) {
        drawTransition(*s.transition, out);
    } else if (Scene* scene = runningScene()) {
        scene->focus().update();
        // The ring right after the focused node: above it, under whatever the scene draws above it.
        if (const Node* focused = scene->focus().focused())
            Node::setDrawnAfter(focused, [scene](DrawList& l) { scene->focus().drawRing(l, Clock::now()); });
        visitScene(scene, out);
        Node::setDrawnAfter(nullptr, nullptr);
    }
    AlertOverlay::draw(out, Clock::now());  // above the scene, its ring and any transition
}

void Director::setBackend(Backend* b) {
    // The pointer is stored without a reference, so the backend must outlive its use here; null
    // makes frames skip presenting.
    st().backend = b;
}
Backend* Director::backend() {
    return st().backend;
}
long Director::frameCount() {
    return st().frames;
}

void Director::reset() {
    State& s = st();
    s.pending.reset();
    // The outgoing scene is not on the stack, so the loop below would miss it.
    if (s.transition) {
        leave(s.transition->outgoing.get());
        s.transition.reset();
    }
    while (!s.stack.empty()) {
        Ref<Scene> top = s.stack.back();
        // Each scene is popped before it leaves, so its exit code does not find it as the running
        // scene.
        s.stack.pop_back();
        leave(top.get());
    }
    // Scenes below the top were paused, not running; leave() cleaned them as well.
    s.ended = false;
    s.loopRunning = true;
    s.interval = 1.0 / 60.0;
    s.list.clear();
    s.backend = nullptr;
    s.frames = 0;
    s.sceneLeft = false;
    AutoreleasePool::drain();
    ActionManager::reset();
    Scheduler::reset();
    EventDispatcher::reset();
}

}  // namespace eng

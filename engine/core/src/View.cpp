#include "engine/core/View.h"

#include <algorithm>
#include <string>

namespace eng {
namespace {

struct State {
    Size window{1024, 768};
    Size design{1024, 768};
    View::Policy policy = View::Policy::ShowAll;
    Size visible{1024, 768};
    float sx = 1, sy = 1;
    Rect viewport{0, 0, 1024, 768};
    // Once a design resolution is set, the visible size it gave is what the app laid out for:
    // later window sizes (a live resize, full screen) scale that area to fit, centred.
    bool laidOut = false;
    std::string title = "Kipra Bendera";
    std::string iconFile;
};

// The narrowest visible area fixed height gives (5:4): a narrower or portrait window shows the
// whole 5:4 area with bars above and below instead of cutting off the right side.
constexpr float kNarrowestAspect = 5.0f / 4.0f;

State& st() {
    static State s;
    return s;
}

void recompute() {
    State& s = st();
    const float w = std::max(1.0f, s.window.width), h = std::max(1.0f, s.window.height);
    const float dw = std::max(1.0f, s.design.width), dh = std::max(1.0f, s.design.height);
    switch (s.policy) {
        case View::Policy::ExactFit:
            s.sx = w / dw;
            s.sy = h / dh;
            s.visible = s.design;
            s.viewport = Rect(0, 0, w, h);
            break;
        case View::Policy::ShowAll: {
            const float k = std::min(w / dw, h / dh);
            s.sx = s.sy = k;
            s.visible = s.design;
            s.viewport = Rect((w - dw * k) / 2, (h - dh * k) / 2, dw * k, dh * k);
            break;
        }
        case View::Policy::FixedHeight: {
            float k = h / dh;
            if (w / k < dh * kNarrowestAspect - 0.001f) {
                k = w / (dh * kNarrowestAspect);
                s.sx = s.sy = k;
                s.visible = Size(dh * kNarrowestAspect, dh);
                s.viewport = Rect(0, (h - dh * k) / 2, w, dh * k);
                break;
            }
            s.sx = s.sy = k;
            s.visible = Size(w / k, dh);
            s.viewport = Rect(0, 0, w, h);
            break;
        }
        case View::Policy::FixedWidth: {
            const float k = w / dw;
            s.sx = s.sy = k;
            s.visible = Size(dw, h / k);
            s.viewport = Rect(0, 0, w, h);
            break;
        }
    }
}

// A new window under a laid-out view: the visible area keeps its size and is scaled to fit the
// window, centred, with bars on the sides or above and below.
void refit() {
    State& s = st();
    if (s.policy == View::Policy::ExactFit) {
        recompute();
        return;
    }
    const float w = std::max(1.0f, s.window.width), h = std::max(1.0f, s.window.height);
    const float vw = std::max(1.0f, s.visible.width), vh = std::max(1.0f, s.visible.height);
    const float k = std::min(w / vw, h / vh);
    s.sx = s.sy = k;
    s.viewport = Rect((w - vw * k) / 2, (h - vh * k) / 2, vw * k, vh * k);
}

}  // namespace

void View::setWindowSize(Size pixels) {
    st().window = pixels;
    if (st().laidOut)
        refit();
    else
        recompute();
}
Size View::windowSize() {
    return st().window;
}

void View::setDesignResolution(Size design, Policy policy) {
    st().design = design;
    st().policy = policy;
    st().laidOut = true;
    recompute();
}
Size View::designResolution() {
    return st().design;
}
View::Policy View::policy() {
    return st().policy;
}
Size View::visibleSize() {
    return st().visible;
}
float View::scaleX() {
    return st().sx;
}
float View::scaleY() {
    return st().sy;
}
Rect View::viewport() {
    return st().viewport;
}

Vec2 View::windowToDesign(Vec2 pixel) {
    const State& s = st();
    const Rect& vp = s.viewport;
    return {(pixel.x - vp.origin.x) / s.sx, (vp.origin.y + vp.size.height - pixel.y) / s.sy};
}

Vec2 View::designToWindow(Vec2 design) {
    const State& s = st();
    const Rect& vp = s.viewport;
    return {vp.origin.x + design.x * s.sx, vp.origin.y + vp.size.height - design.y * s.sy};
}

void View::setTitle(const char* title) {
    st().title = title ? title : "";
}
const char* View::title() {
    return st().title.c_str();
}
void View::setIconFile(const std::string& path) {
    st().iconFile = path;
}
const std::string& View::iconFile() {
    return st().iconFile;
}

void View::reset() {
    st() = State();
}

}  // namespace eng

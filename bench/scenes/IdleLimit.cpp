/*
 * Turns recorded draw lists into flat, ready-to-draw items, then replays them by repainting only
 * what differs between neighbouring frames. The order of calls is record() for every frame,
 * prepare() once, then frame() repeatedly; a second prepare() would append the frames again and
 * break the match between lists_ and frames_, which share an index. itemOf() does the costly work
 * while preparing and fills the two texture caches, so that drawPart() only sets state and copies.
 */
#include "IdleLimit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Texture.h"

namespace scene_bench {
namespace {

// Rounds outwards so that partly covered pixels are inside: x from 10.2 to 20.5 gives left 10 and
// width 21 - 10 = 11.
SDL_Rect bounds(const eng::Vec2 (&p)[4]) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const eng::Vec2& v : p) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    const int l = int(std::floor(x0)), t = int(std::floor(y0));
    return {l, t, int(std::ceil(x1)) - l, int(std::ceil(y1)) - t};
}

// Corners run around the quad, with 0-1 and 2-3 horizontal. A quarter turn makes those edges
// vertical, so it fails here and is drawn as geometry.
bool axisAligned(const eng::Vec2 (&p)[4]) {
    return std::fabs(p[0].y - p[1].y) < 0.01f && std::fabs(p[1].x - p[2].x) < 0.01f &&
           std::fabs(p[2].y - p[3].y) < 0.01f && std::fabs(p[3].x - p[0].x) < 0.01f;
}

// Strict comparisons make edges exclusive: a box covering x 0 to 10 and one starting at x 10 share
// no pixel and do not touch.
bool touches(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}


}  // namespace

IdleLimit::IdleLimit(SDL_Window* window, SDL_Renderer* sdl, eng::SdlRenderer& renderer, const eng::PixelMapping& mapping)
    : window_(window), r_(sdl), renderer_(renderer), m_(mapping),
      format_(eng::SdlRenderer::pictureFormatFor(sdl)) {}

// Items only borrow these textures. SDL frees a renderer's textures along with it, so this object
// has to go before the renderer does.
IdleLimit::~IdleLimit() {
    for (auto& [t, tex] : uploads_) SDL_DestroyTexture(tex);
    for (auto& [k, tex] : copies_) SDL_DestroyTexture(tex);
}

// Off-screen targets and tiles have no counterpart in Item. A refusal leaves the lists taken
// earlier in place, so the caller should stop there and not prepare.
bool IdleLimit::record(const eng::DrawList& list) {
    for (const eng::DrawCommand& c : list.commands())
        if (std::holds_alternative<eng::BeginTarget>(c) || std::holds_alternative<eng::DrawTarget>(c) ||
            std::holds_alternative<eng::DrawTiles>(c))
            return false;
    lists_.push_back(list);
    return true;
}

SDL_Texture* IdleLimit::uploaded(const eng::Texture* t) {
    if (auto it = uploads_.find(t); it != uploads_.end()) return it->second;
    const std::vector<uint8_t>& px = t->pixels();
    SDL_Texture* tex = SDL_CreateTexture(r_, format_, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
    // Source and window format are both handled as four bytes a pixel, hence the equal buffer size
    // and the row pitch of width * 4.
    std::vector<uint8_t> converted(px.size());
    SDL_ConvertPixels(t->width(), t->height(), SDL_PIXELFORMAT_RGBA32, px.data(), t->width() * 4, format_,
                      converted.data(), t->width() * 4);
    SDL_UpdateTexture(tex, nullptr, converted.data(), t->width() * 4);
    uploads_[t] = tex;
    return tex;
}

SDL_Texture* IdleLimit::stretched(SDL_Texture* source, const SDL_Rect& src, int w, int h) {
    // The key holds source, cut-out and size but no tint or blend, which are applied at drawing
    // time, so a fading picture reuses one copy.
    const auto key = std::make_tuple(source, src.x, src.y, src.w, src.h, w, h);
    if (auto it = copies_.find(key); it != copies_.end()) return it->second;
    SDL_Texture* copy = SDL_CreateTexture(r_, format_, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(r_, copy);
    SDL_RenderSetClipRect(r_, nullptr);
    // The source's pixels must arrive unchanged, alpha included. Blending would mix them with the
    // new target's undefined contents, and a tint left from an earlier draw would be baked in and
    // then applied again.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderCopy(r_, source, &src, nullptr);
    SDL_SetRenderTarget(r_, nullptr);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    copies_[key] = copy;
    return copy;
}

// Returns exactly one item for each command, even if it draws nothing, so that item k of a frame
// still belongs to command k of its list.
IdleLimit::Item IdleLimit::itemOf(const eng::DrawCommand& c) {
    Item it;
    if (const auto* q = std::get_if<eng::TexturedQuad>(&c)) {
        if (!q->texture || q->color.a == 0) return it;
        eng::Vec2 p[4];
        for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(q->corners[i]);
        SDL_Texture* tex = uploaded(q->texture);
        const int tw = q->texture->width(), th = q->texture->height();
        it.r = q->color.r, it.g = q->color.g, it.b = q->color.b, it.a = q->color.a;
        it.blend = q->blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        it.dst = bounds(p);
        if (axisAligned(p)) {
            const float u0 = std::min(q->uv[0].x, q->uv[2].x), u1 = std::max(q->uv[0].x, q->uv[2].x);
            const float v0 = std::min(q->uv[0].y, q->uv[2].y), v1 = std::max(q->uv[0].y, q->uv[2].y);
            // Texture coordinates are fractions of the picture: u from 0.25 to 0.75 on a width of
            // 128 gives x 32 and width 64. Shown 64 wide and at its own height, it is copied
            // straight from the upload; shown 96 wide, it gets a stretched copy.
            it.src = {int(std::lround(u0 * float(tw))), int(std::lround(v0 * float(th))),
                      int(std::lround((u1 - u0) * float(tw))), int(std::lround((v1 - v0) * float(th)))};
            it.dst = {int(std::lround(std::min(p[0].x, p[2].x))), int(std::lround(std::min(p[0].y, p[2].y))),
                      int(std::lround(std::fabs(p[2].x - p[0].x))), int(std::lround(std::fabs(p[2].y - p[0].y)))};
            // A quad that rounds to no pixels becomes an empty item, which also avoids asking for
            // a texture of zero size.
            if (it.dst.w <= 0 || it.dst.h <= 0) return Item{};
            if (it.dst.w != it.src.w || it.dst.h != it.src.h) {
                it.texture = stretched(tex, it.src, it.dst.w, it.dst.h);
            } else {
                it.texture = tex;
                it.whole = false;
            }
        } else {
            it.texture = tex;
            it.geometry = true;
            // SDL takes the tint of geometry from its vertices, not from the texture's colour and
            // alpha modulation, so the colour is stored in each one.
            for (int i = 0; i < 4; ++i)
                it.v[i] = SDL_Vertex{{p[i].x, p[i].y}, {q->color.r, q->color.g, q->color.b, q->color.a}, {q->uv[i].x, q->uv[i].y}};
        }
        return it;
    }
    if (const auto* t = std::get_if<eng::TextItem>(&c)) {
        eng::Vec2 p[4];
        const eng::TextCache::Entry* e = renderer_.placeText(*t, p);
        if (!e) return it;
        // The label's picture is the renderer's; the limit keeps a copy of its own at that size.
        it.texture = stretched(e->texture, {0, 0, e->width, e->height}, e->width, e->height);
        // Only the position comes from the placed corners; the size is the label picture's own, so
        // it is never scaled when drawn.
        it.dst = {int(std::lround(std::min(p[0].x, p[2].x))), int(std::lround(std::min(p[0].y, p[2].y))), e->width,
                  e->height};
        // Red, green and blue stay at 255, which leaves the label picture's colours as they are.
        it.a = t->color.a;
        return it;
    }
    if (const auto* s = std::get_if<eng::SolidQuad>(&c)) {
        eng::Vec2 p[4];
        for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(s->corners[i]);
        it.solid = true;
        it.dst = bounds(p);
        it.r = s->color.r, it.g = s->color.g, it.b = s->color.b, it.a = s->color.a;
        it.blend = s->blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        return it;
    }
    if (const auto* pc = std::get_if<eng::PushClip>(&c)) {
        eng::Vec2 p[4] = {{pc->rect.minX(), pc->rect.minY()}, {pc->rect.maxX(), pc->rect.minY()},
                          {pc->rect.maxX(), pc->rect.maxY()}, {pc->rect.minX(), pc->rect.maxY()}};
        for (eng::Vec2& v : p) v = m_.toPixel(v);
        it.clipPush = true;
        // An inverted clip is taken as the whole window, so it cuts nothing away by itself.
        it.clip = pc->inverted ? SDL_Rect{0, 0, m_.width, m_.height} : bounds(p);
        return it;
    }
    if (std::holds_alternative<eng::PopClip>(c)) it.clipPop = true;
    return it;
}

void IdleLimit::prepare() {
    // All items are built before any drawing, because stretched() changes the render target and
    // the clip.
    for (const eng::DrawList& l : lists_) {
        Frame f;
        for (const eng::DrawCommand& c : l.commands()) f.push_back(itemOf(c));
        frames_.push_back(std::move(f));
    }
    // Every copy is ready: the first frame goes whole.
    SDL_SetRenderTarget(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    if (!frames_.empty()) drawPart(frames_[0], {0, 0, m_.width, m_.height});
    SDL_RenderPresent(r_);
    // Frame 0 is already on display, so the replay goes on from frame 1, or stays at 0 when there
    // is no other.
    next_ = frames_.size() > 1 ? 1 : 0;
}

// The part is not cleared first, so the frame needs an opaque item, such as a backdrop, beneath
// its translucent ones; otherwise they would pile up on the previous frame's pixels.
void IdleLimit::drawPart(const Frame& f, const SDL_Rect& part) {
    std::vector<SDL_Rect> clips{part};
    SDL_RenderSetClipRect(r_, &part);
    // Counts the area of the part once, however many items overlap in it: 100 by 50 adds 5000. The
    // whole first frame from prepare() is included.
    pixels_ += long(part.w) * long(part.h);
    for (const Item& it : f) {
        if (it.clipPush) {
            SDL_Rect c{0, 0, 0, 0};
            // Each clip is cut by the one around it, so nested clips can only shrink and never
            // reach outside the part.
            SDL_IntersectRect(&clips.back(), &it.clip, &c);
            clips.push_back(c);
            SDL_RenderSetClipRect(r_, &clips.back());
            continue;
        }
        if (it.clipPop) {
            // The bottom entry is the part itself and is never popped, so a surplus pop cannot
            // widen the drawing.
            if (clips.size() > 1) clips.pop_back();
            SDL_RenderSetClipRect(r_, &clips.back());
            continue;
        }
        if (!touches(it.dst, clips.back())) continue;
        if (it.solid) {
            // At alpha 255 normal blending gives the source colour anyway, so a plain fill has the
            // same result without reading the pixels beneath.
            SDL_SetRenderDrawBlendMode(r_, it.a == 255 && it.blend == SDL_BLENDMODE_BLEND ? SDL_BLENDMODE_NONE : it.blend);
            SDL_SetRenderDrawColor(r_, it.r, it.g, it.b, it.a);
            SDL_RenderFillRect(r_, &it.dst);
            continue;
        }
        if (!it.texture) continue;
        // Set before every draw because items can share one texture, which keeps the state of
        // whichever item used it last.
        SDL_SetTextureColorMod(it.texture, it.r, it.g, it.b);
        SDL_SetTextureAlphaMod(it.texture, it.a);
        SDL_SetTextureBlendMode(it.texture, it.blend);
        if (it.geometry) {
            static const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(r_, it.texture, it.v, 4, idx, 6);
        } else {
            SDL_RenderCopy(r_, it.texture, it.whole ? nullptr : &it.src, &it.dst);
        }
    }
}

void IdleLimit::frame() {
    if (frames_.empty()) return;
    // Adding the size before subtracting keeps the unsigned index from wrapping: with 3 frames,
    // next_ 0 gives (0 + 3 - 1) % 3 = 2, the last frame of the cycle.
    const size_t i = next_, before = (next_ + frames_.size() - 1) % frames_.size();
    next_ = (next_ + 1) % frames_.size();
    const auto& now = lists_[i].commands();
    const auto& was = lists_[before].commands();
    std::vector<SDL_Rect> parts;
    // With different counts the items no longer pair up by index, so the whole window is
    // repainted.
    if (now.size() != was.size()) {
        parts.push_back({0, 0, m_.width, m_.height});
    } else {
        for (size_t k = 0; k < now.size(); ++k) {
            // Compared as they land on pixels: a drift below a pixel changes nothing drawn.
            if (frames_[i][k].same(frames_[before][k])) continue;
            // Both boxes are needed: the old one to uncover what lay behind the item, the new one
            // to show it in its place.
            for (const SDL_Rect& r : {frames_[i][k].dst, frames_[before][k].dst}) {
                if (r.w <= 0 || r.h <= 0) continue;
                SDL_Rect grown = r;
                // Merged with the parts it touches, so a pixel is seldom drawn twice.
                for (auto p = parts.begin(); p != parts.end();) {
                    if (touches(*p, grown)) {
                        // Boxes at 0,0 and 5,5, both 10 by 10, become one at 0,0 of 15 by 15.
                        // Parts passed before the box grew are not tested again, so some overlap
                        // can remain.
                        grown = unite(*p, grown);
                        p = parts.erase(p);
                    } else {
                        ++p;
                    }
                }
                parts.push_back(grown);
            }
        }
    }
    SDL_Event e;
    // Events are taken and dropped, also on frames that draw nothing, so the queue does not fill
    // up during the replay.
    while (SDL_PollEvent(&e)) {
    }
    if (parts.empty()) return;  // nothing changed: nothing drawn, nothing sent
    for (const SDL_Rect& p : parts) drawPart(frames_[i], p);
    SDL_RenderSetClipRect(r_, nullptr);
    // SDL may queue draw calls, so they must be carried out before the rectangles are sent, or old
    // pixels would go out. This relies on a renderer that draws into the window's surface, where
    // the pixels outside the parts persist.
    SDL_RenderFlush(r_);
    SDL_UpdateWindowSurfaceRects(window_, parts.data(), int(parts.size()));
}

}  // namespace scene_bench

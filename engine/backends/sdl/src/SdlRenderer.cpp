#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Texture.h"

namespace eng {
namespace {

// A tenth of a pixel: below it two corners are on the same row or column.
constexpr float kEps = 0.1f;

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h && outer.w > 0 && outer.h > 0;
}

// An upright rectangle of pixel corners (no turn, no skew), as the software path places it: on
// whole pixels. False for any other shape.
bool wholePixelRect(const Vec2 (&p)[4], SDL_Rect& dst) {
    const Vec2 u = p[1] - p[0], v = p[3] - p[0];
    if (std::fabs(u.y) >= kEps || std::fabs(v.x) >= kEps || (p[2] - p[1] - v).length() >= kEps) return false;
    const float x0 = std::min(p[0].x, p[1].x), y0 = std::min(p[0].y, p[3].y);
    const int l = int(std::lround(x0)), t = int(std::lround(y0));
    dst = {l, t, int(std::lround(x0 + std::fabs(u.x))) - l, int(std::lround(y0 + std::fabs(v.y))) - t};
    return true;
}

// The renderers in existence. The texture hook is a plain function without an instance, so it
// walks this set to reach each one's uploads.
std::set<SdlRenderer*>& live() {
    static std::set<SdlRenderer*> s;
    return s;
}

SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    // Disjoint rectangles give zero size at a's corner, which visible and damage both read as
    // nothing to draw.
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

SDL_Rect pixelRect(const PixelMapping& m, const Rect& r) {
    const Vec2 a = m.toPixel({r.minX(), r.maxY()}), b = m.toPixel({r.maxX(), r.minY()});
    // Edges are rounded, not the size, so neighbours share an edge without gap or overlap: edges
    // at 0, 10.4 and 20.8 become 0, 10 and 21, with widths 10 and 11.
    const int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x)));
    const int y0 = int(std::lround(std::min(a.y, b.y))), y1 = int(std::lround(std::max(a.y, b.y)));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Uint32 SdlRenderer::pictureFormatFor(SDL_Renderer* renderer) {
    // Pictures need their alpha; the window's order of colours, with alpha where it has none.
    SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
    const Uint32 f = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
    if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_ARGB8888;
    if (f == SDL_PIXELFORMAT_BGR888 || f == SDL_PIXELFORMAT_ABGR8888) return SDL_PIXELFORMAT_ABGR8888;
    // Frames in memory (SoftwareFrame) and other windows: the pictures' own order.
    return SDL_PIXELFORMAT_RGBA32;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : r_(renderer), text_(renderer) {
    live().insert(this);
    pictureFormat_ = pictureFormatFor(renderer);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r_, &info) == 0 && std::string(info.name) == "software") {
        scaled_ = std::make_unique<ScaledCopies>(r_);
        text_.setDestroyHook([this](SDL_Texture* t) { scaled_->forget(t); });
    }
    Texture::setDestroyHook(&SdlRenderer::textureDestroyed);
}

SdlRenderer::~SdlRenderer() {
    // Leaves the set first, so the texture hook can no longer reach this renderer while its
    // textures are being destroyed.
    live().erase(this);
    scaled_.reset();
    for (auto& [t, tex] : uploads_) SDL_DestroyTexture(tex);
    for (auto& [id, tg] : targets_) SDL_DestroyTexture(tg.texture);
}

void SdlRenderer::textureDestroyed(Texture* t) {
    // A later Texture may be allocated at the same address: its stale copy must be gone now.
    for (SdlRenderer* r : live()) {
        auto it = r->uploads_.find(t);
        if (it == r->uploads_.end()) continue;
        // Everything keyed by the SDL texture is cleaned while the pointer still names it, as SDL
        // may hand out the same address again.
        r->opaque_.erase(it->second);
        if (r->scaled_) r->scaled_->forget(it->second);
        SDL_DestroyTexture(it->second);
        r->uploads_.erase(it);
        r->picturesChanged_ = true;
    }
}

SDL_Texture* SdlRenderer::upload(const Texture* t) {
    if (!t) return nullptr;
    if (auto it = uploads_.find(t); it != uploads_.end()) return it->second;
    SDL_Texture* tex = nullptr;
    const size_t need = size_t(t->width()) * size_t(t->height()) * 4;
    if (t->width() > 0 && t->height() > 0 && t->pixels().size() >= need) {
        const std::vector<uint8_t>& px = t->pixels();
        // Kept in the window's own byte order: a copy in another order is swapped pixel by pixel
        // every time it is drawn, which was most of an idle frame's cost.
        // Static, not streaming: a streaming texture of a GL renderer keeps a copy of its own.
        tex = SDL_CreateTexture(r_, pictureFormat_, SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
        const int pitch = t->width() * 4;
        if (tex && pictureFormat_ != SDL_PIXELFORMAT_RGBA32) {
            std::vector<uint8_t> converted(need);
            SDL_ConvertPixels(t->width(), t->height(), SDL_PIXELFORMAT_RGBA32, px.data(), pitch, pictureFormat_,
                              converted.data(), pitch);
            SDL_UpdateTexture(tex, nullptr, converted.data(), pitch);
        } else if (tex) {
            SDL_UpdateTexture(tex, nullptr, px.data(), pitch);
        }
        // A picture without any transparent pixel is copied, not blended: most of a screen is
        // its opaque backdrop, and blending it costs the rasteriser a read of every pixel.
        bool opaque = true;
        for (size_t i = 3; i < need && opaque; i += 4) opaque = px[i] == 255;
        if (tex && opaque) opaque_.insert(tex);
        // The uploaded copy is the one drawn from now on: the picture's own goes.
        if (tex) t->dropPixels();
    }
    if (!tex)
        Log::print("render: cannot upload picture %s (%dx%d)", t->path().c_str(), t->width(), t->height());
    uploads_[t] = tex;  // a failed one stays null and is not retried every frame
    return tex;
}

void SdlRenderer::applyClip() {
    const SDL_Rect& c = contexts_.back().clips.back();
    SDL_RenderSetClipRect(r_, &c);
}

// Tests the bounding box of the corners against the current clip, then the area. The box is
// generous: a rotated quad may pass although only an empty corner of its box meets the clip.
// Merely touching the clip's edge counts as outside.
bool SdlRenderer::visible(const Vec2 (&p)[4]) const {
    const SDL_Rect& c = contexts_.back().clips.back();
    if (c.w <= 0 || c.h <= 0) return false;
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& v : p) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    if (x1 <= float(c.x) || x0 >= float(c.x + c.w) || y1 <= float(c.y) || y0 >= float(c.y + c.h))
        return false;
    // Twice the area of the quad: zero at scale 0 or seen edge-on.
    const Vec2 u = p[1] - p[0], v = p[3] - p[0];
    return std::fabs(u.x * v.y - u.y * v.x) > 1e-3f;
}

void SdlRenderer::drawTextured(SDL_Texture* tex, const Vec2 (&p)[4], const Vec2 (&uv)[4], int texW, int texH,
                               Color4B color, BlendMode blend) {
    if (!tex || color.a == 0 || !visible(p)) {
        ++stats_.skipped;
        return;
    }
    const bool copy = blend == BlendMode::Normal && color.a == 255 && opaque_.count(tex) != 0;
    const SDL_BlendMode mode = copy ? SDL_BLENDMODE_NONE : sdlBlend(blend);
    SDL_SetTextureBlendMode(tex, mode);
    const Vec2 u = p[1] - p[0], v = p[3] - p[0];
    // The picture may only be copied when its texture region is an upright rectangle too.
    const bool uvUpright = std::fabs(uv[0].x - uv[3].x) < 1e-6f && std::fabs(uv[1].x - uv[2].x) < 1e-6f &&
                           std::fabs(uv[0].y - uv[1].y) < 1e-6f && std::fabs(uv[2].y - uv[3].y) < 1e-6f;
    const float ulen = u.length(), vlen = v.length();
    const bool perpendicular = std::fabs(u.x * v.x + u.y * v.y) <= 1e-3f * ulen * vlen;
    const bool parallelogram = (p[2] - p[1] - v).length() < kEps;
    if (uvUpright && perpendicular && parallelogram) {
        const float umin = std::min(uv[0].x, uv[1].x), umax = std::max(uv[0].x, uv[1].x);
        const float vmin = std::min(uv[0].y, uv[3].y), vmax = std::max(uv[0].y, uv[3].y);
        SDL_Rect src{int(std::lround(umin * texW)), int(std::lround(vmin * texH)), 0, 0};
        src.w = std::max(1, int(std::lround(umax * texW)) - src.x);
        src.h = std::max(1, int(std::lround(vmax * texH)) - src.y);
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        // Texture u grows along the picture's right edge, v (0 = top row) against its up edge.
        const bool uvFlipX = uv[1].x<uv[0].x, uvFlipY = uv[3].y> uv[0].y;
        const float cross = u.x * v.y - u.y * v.x;  // negative when not mirrored (y points down)
        const bool axisAligned = (std::fabs(u.y) < kEps && std::fabs(v.x) < kEps);
        if (axisAligned) {
            const float x0 = std::min(p[0].x, p[1].x), y0 = std::min(p[0].y, p[3].y);
            const bool flipX = (u.x < 0) != uvFlipX, flipY = (v.y > 0) != uvFlipY;
            const int f = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
            if (scaled_) {
                // Whole pixels, and a copy of the picture at that size: the same pixels come out
                // whether the whole frame is drawn or only a part of it.
                SDL_Rect dst;
                wholePixelRect(p, dst);
                if (dst.w <= 0 || dst.h <= 0) {
                    ++stats_.skipped;
                    return;
                }
                SDL_Texture* use = tex;
                const SDL_Rect* from = &src;
                if (dst.w != src.w || dst.h != src.h) {
                    if (SDL_Texture* s = scaled_->get(tex, src, dst.w, dst.h)) {
                        use = s, from = nullptr;
                        SDL_SetTextureBlendMode(use, mode);
                        SDL_SetTextureColorMod(use, color.r, color.g, color.b);
                        SDL_SetTextureAlphaMod(use, color.a);
                    }
                }
                if (f == 0)
                    SDL_RenderCopy(r_, use, from, &dst);
                else
                    SDL_RenderCopyEx(r_, use, from, &dst, 0.0, nullptr, SDL_RendererFlip(f));
                ++stats_.copies;
                return;
            }
            const SDL_FRect dst{x0, y0, std::fabs(u.x), std::fabs(v.y)};
            if (f == 0)
                SDL_RenderCopyF(r_, tex, &src, &dst);
            else
                SDL_RenderCopyExF(r_, tex, &src, &dst, 0.0, nullptr, SDL_RendererFlip(f));
            ++stats_.copies;
            return;
        }
        const bool mirrored = cross > 0;
        const Vec2 right = mirrored ? -u : u;
        const double angle = std::atan2(double(right.y), double(right.x)) * 180.0 / M_PI;
        const Vec2 c = (p[0] + p[2]) * 0.5f;
        const SDL_FRect dst{c.x - ulen / 2, c.y - vlen / 2, ulen, vlen};
        const bool flipX = mirrored != uvFlipX;
        const int f = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (uvFlipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(r_, tex, &src, &dst, angle, nullptr, SDL_RendererFlip(f));
        ++stats_.rotated;
        return;
    }
    // Skewed (or a texture region that is not upright): two triangles.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_Vertex vs[4];
    const SDL_Color col{color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i) vs[i] = SDL_Vertex{{p[i].x, p[i].y}, col, {uv[i].x, uv[i].y}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, tex, vs, 4, idx, 6);
    ++stats_.geometry;
}

// Fills a quad with one colour per corner. A single colour on an upright rectangle is a plain
// fill; other cases go through two triangles, where SDL interpolates the corner colours. It is
// skipped for transparency only if all four corners are transparent.
void SdlRenderer::drawSolid(const Vec2 (&p)[4], const Color4B (&colors)[4], BlendMode blend) {
    bool anyAlpha = false;
    for (const Color4B& c : colors) anyAlpha |= c.a != 0;
    if (!anyAlpha || !visible(p)) {
        ++stats_.skipped;
        return;
    }
    // Set before the branch because both the fill and geometry without a texture take the
    // renderer's draw blend mode.
    SDL_SetRenderDrawBlendMode(r_, sdlBlend(blend));
    const Vec2 u = p[1] - p[0], v = p[3] - p[0];
    const bool uniform = colors[0] == colors[1] && colors[0] == colors[2] && colors[0] == colors[3];
    if (uniform && std::fabs(u.y) < kEps && std::fabs(v.x) < kEps && (p[2] - p[1] - v).length() < kEps) {
        const Color4B c = colors[0];
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        const SDL_FRect rect{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(u.x),
                             std::fabs(v.y)};
        SDL_RenderFillRectF(r_, &rect);
        ++stats_.fills;
        return;
    }
    SDL_Vertex vs[4];
    for (int i = 0; i < 4; ++i) {
        const Color4B c = colors[i];
        vs[i] = SDL_Vertex{{p[i].x, p[i].y}, {c.r, c.g, c.b, c.a}, {0, 0}};
    }
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, vs, 4, idx, 6);
    ++stats_.geometry;
}

// Finds or renders the label's picture and writes its corners in pixels to p. drawText and reach
// share it, so the damaged area matches what is drawn. On null, p is left unset and must not be
// read.
const TextCache::Entry* SdlRenderer::placeText(const TextItem& t, Vec2 (&p)[4]) {
    if (t.text.empty() || t.color.a == 0) return nullptr;
    const Affine& a = t.transform;
    // Rendered at the size it shows on screen, so scaled-up labels stay sharp.
    const float nodeScale = std::sqrt(std::fabs(a.a * a.d - a.b * a.c));
    const float k = nodeScale * std::sqrt(m_.sx * m_.sy);
    const int px = int(std::lround(t.fontSize * k));
    // Also protects the division by fontSize below, as a zero size cannot get past it.
    if (px <= 0) return nullptr;
    // A requested outline stays at least one pixel wide, however small the label is shown.
    const int outline = t.outlineWidth > 0 ? std::max(1, int(std::lround(t.outlineWidth * k))) : 0;
    const TextCache::Entry* e = text_.get(t, px, outline);
    if (!e) return nullptr;
    // The block in the label's own units, placed in its box by the alignment.
    const float s = float(px) / t.fontSize;  // pixels per local unit of this picture
    const float w = float(e->width) / s, h = float(e->height) / s, ol = float(outline) / s;
    // Starts at left and top, with y growing upwards. The outline margin is pushed outside the box
    // so that the letters themselves meet its edge; centring needs no such shift, the margin being
    // equal on both sides.
    float x = -ol, y = t.box.height - h + ol;
    if (t.hAlign == HAlign::Center) x = (t.box.width - w) / 2;
    if (t.hAlign == HAlign::Right) x = t.box.width - w + ol;
    if (t.vAlign == VAlign::Center) y = (t.box.height - h) / 2;
    if (t.vAlign == VAlign::Bottom) y = -ol;
    const Vec2 local[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(a.apply(local[i]));
    return e;
}

void SdlRenderer::drawText(const TextItem& t) {
    Vec2 p[4];
    const TextCache::Entry* e = placeText(t, p);
    if (!e) {
        ++stats_.skipped;
        return;
    }
    // Row 0 of the picture is its top, so the two bottom corners take v = 1.
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Stats before = stats_;
    drawTextured(e->texture, p, uv, e->width, e->height, {255, 255, 255, t.color.a}, BlendMode::Normal);
    // Count it as text, not as a picture.
    if (stats_.skipped == before.skipped) {
        // drawTextured has already counted a copy, rotation or geometry; going back to the
        // snapshot removes that before the text is counted.
        stats_ = before;
        ++stats_.texts;
    }
}

// Gives the pixels a command may touch, ignoring clips, so the answer can be too large. False
// means the command has no area of its own; true with an empty rectangle means it draws nothing.
bool SdlRenderer::reach(const DrawCommand& cmd, SDL_Rect& out) {
    Vec2 p[4];
    bool shows = true;
    if (const auto* q = std::get_if<TexturedQuad>(&cmd)) {
        for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(q->corners[i]);
        shows = q->texture && q->color.a != 0;
    } else if (const auto* s = std::get_if<SolidQuad>(&cmd)) {
        for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(s->corners[i]);
        shows = s->color.a != 0;
    } else if (const auto* g = std::get_if<GradientQuad>(&cmd)) {
        for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(g->corners[i]);
    } else if (const auto* t = std::get_if<TextItem>(&cmd)) {
        shows = placeText(*t, p) != nullptr;
    } else {
        return false;  // clips and targets reach what is drawn inside them
    }
    out = {0, 0, 0, 0};
    if (!shows) return true;
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& v : p) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // Filtering and the rasteriser's rounding may touch the pixel next to an edge.
    const int l = int(std::floor(x0)) - 2, t = int(std::floor(y0)) - 2;
    // Corners from 10.2 to 20.5 give a left edge of 8 and a right edge of 23, so width 15.
    out = {l, t, int(std::ceil(x1)) + 2 - l, int(std::ceil(y1)) + 2 - t};
    return true;
}

SDL_Rect SdlRenderer::opaqueCover(const DrawList& list) const {
    if (!scaled_ || list.commands().empty()) return {0, 0, 0, 0};
    const auto* q = std::get_if<TexturedQuad>(&list.commands().front());
    if (!q || q->color.a != 255 || q->blend != BlendMode::Normal) return {0, 0, 0, 0};
    auto it = uploads_.find(q->texture);
    if (it == uploads_.end() || !it->second || !opaque_.count(it->second)) return {0, 0, 0, 0};
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(q->corners[i]);
    SDL_Rect r;
    return wholePixelRect(p, r) && r.w > 0 && r.h > 0 ? r : SDL_Rect{0, 0, 0, 0};
}

bool SdlRenderer::samePixels(const DrawCommand& a, const DrawCommand& b) const {
    // A picture that moved or grew by less than what its whole-pixel placement shows draws the
    // same pixels (the drifting title, a breathing button between two sizes): nothing to redraw.
    if (!scaled_) return false;
    const auto* qa = std::get_if<TexturedQuad>(&a);
    const auto* qb = std::get_if<TexturedQuad>(&b);
    if (!qa || !qb || qa->texture != qb->texture || !(qa->color == qb->color) || qa->blend != qb->blend)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!(qa->uv[i] == qb->uv[i])) return false;
    Vec2 pa[4], pb[4];
    for (int i = 0; i < 4; ++i) pa[i] = m_.toPixel(qa->corners[i]), pb[i] = m_.toPixel(qb->corners[i]);
    SDL_Rect ra, rb;
    if (!wholePixelRect(pa, ra) || !wholePixelRect(pb, rb)) return false;
    // The same rectangle, the same way round (a mirrored picture flips its copy).
    const bool flipA = pa[1].x < pa[0].x, flipB = pb[1].x < pb[0].x;
    const bool upA = pa[3].y < pa[0].y, upB = pb[3].y < pb[0].y;
    return SDL_RectEquals(&ra, &rb) && flipA == flipB && upA == upB;
}

bool SdlRenderer::damage(const DrawList& before, const DrawList& after, const PixelMapping& mapping,
                         std::vector<SDL_Rect>& out) {
    out.clear();
    const auto& a = before.commands();
    const auto& b = after.commands();
    if (a.size() != b.size()) return false;
    m_ = mapping;
    const SDL_Rect whole{0, 0, m_.width, m_.height};
    long area = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // What goes into an off-screen target shows wherever the target is drawn.
        if (std::holds_alternative<BeginTarget>(b[i])) return false;
        if (a[i] == b[i] || samePixels(a[i], b[i])) continue;
        SDL_Rect ra, rb;
        if (a[i].index() != b[i].index() || !reach(a[i], ra) || !reach(b[i], rb)) return false;
        for (const SDL_Rect& r : {ra, rb}) {
            SDL_Rect add = intersect(r, whole);
            if (add.w <= 0 || add.h <= 0) continue;
            // Rectangles that overlap become one, so no pixel is drawn twice in a frame.
            for (bool merged = true; merged;) {
                merged = false;
                for (size_t j = 0; j < out.size(); ++j) {
                    if (!SDL_HasIntersection(&out[j], &add)) continue;
                    SDL_UnionRect(&out[j], &add, &add);
                    out.erase(out.begin() + long(j));
                    merged = true;
                    break;
                }
            }
            out.push_back(add);
        }
    }
    for (const SDL_Rect& r : out) area += long(r.w) * long(r.h);
    // Past this many parts, or most of the window, drawing it whole is cheaper.
    return out.size() <= kMaxDamageParts && area * 3 < long(m_.width) * long(m_.height) * 2;
}

// Returns the off-screen texture for an id, kept between frames and rebuilt only when the window's
// pixel size changes. The texture may be null after a failure, which is tried again on the next
// call.
SdlRenderer::Target& SdlRenderer::target(int id) {
    Target& tg = targets_[id];
    if (!tg.texture || tg.width != m_.width || tg.height != m_.height) {
        if (tg.texture) SDL_DestroyTexture(tg.texture);
        tg.texture =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m_.width, m_.height);
        tg.width = m_.width;
        tg.height = m_.height;
        if (tg.texture)
            SDL_SetTextureBlendMode(tg.texture, SDL_BLENDMODE_BLEND);
        else
            Log::print("render: no off-screen target: %s", SDL_GetError());
    }
    return tg;
}

void SdlRenderer::draw(const DrawList& list, const PixelMapping& mapping) {
    m_ = mapping;
    stats_ = Stats();
    // Remembered because targets inside the list switch SDL's render target; the caller gets its
    // own back at the end.
    SDL_Texture* outer = SDL_GetRenderTarget(r_);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    drawCommands(list, outer, viewportRect());
    SDL_SetRenderTarget(r_, outer);
    SDL_RenderSetClipRect(r_, nullptr);
    endFrame();
}

void SdlRenderer::drawParts(const DrawList& list, const PixelMapping& mapping,
                            const std::vector<SDL_Rect>& parts) {
    m_ = mapping;
    stats_ = Stats();
    SDL_Texture* outer = SDL_GetRenderTarget(r_);
    const SDL_Rect viewport = viewportRect();
    const SDL_Rect cover = intersect(opaqueCover(list), viewport);
    for (const SDL_Rect& part : parts) {
        SDL_RenderSetClipRect(r_, &part);
        // Black first, as a whole frame starts: the letterbox and what nothing covers; not under
        // an opaque backdrop that covers the whole part anyway.
        if (!contains(cover, part)) {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
            SDL_RenderFillRect(r_, &part);
            ++stats_.cleared;
        }
        drawCommands(list, outer, intersect(viewport, part));
    }
    SDL_SetRenderTarget(r_, outer);
    SDL_RenderSetClipRect(r_, nullptr);
    endFrame();
}

// Runs once per frame, after the last part, so the caches see a frame drawn in several parts as
// one.
void SdlRenderer::endFrame() {
    text_.endFrame();
    if (scaled_) scaled_->endFrame();
}

SDL_Rect SdlRenderer::viewportRect() const {
    // Dividing by the scale gives the design size, which pixelRect maps back to pixels: a 1600
    // pixel wide viewport at scale 2 is 800 units.
    return pixelRect(m_, Rect(0, 0, m_.viewport.size.width / m_.sx, m_.viewport.size.height / m_.sy));
}

// Runs the list against a fresh context stack whose bottom is the outer target with the given
// clip. Drawing uses the top context, so clips pushed inside an off-screen target end with it.
void SdlRenderer::drawCommands(const DrawList& list, SDL_Texture* outer, const SDL_Rect& clip) {
    const SDL_Rect viewport = viewportRect();
    contexts_.assign(1, Context{outer, {clip}});
    applyClip();

    // A target that nothing shows this frame (a new scene still a screen away as its slide
    // begins, the old one faded out) is not drawn into: its pictures wait to be uploaded
    // until they show, which keeps that work off the frame that built the scene.
    std::vector<int> shownTargets;
    for (const DrawCommand& cmd : list.commands()) {
        if (const auto* d = std::get_if<DrawTarget>(&cmd)) {
            // Design y grows upwards, so the offset is negated. The extra pixel makes up for
            // rounding down: a shift of 0.5 starts at 0 but still reaches half a pixel past the
            // width.
            const SDL_Rect dst{int(std::floor(d->offset.x * m_.sx)), int(std::floor(-d->offset.y * m_.sy)),
                               m_.width + 1, m_.height + 1};
            if (d->opacity > 0 && SDL_HasIntersection(&dst, &viewport)) shownTargets.push_back(d->id);
        } else if (const auto* tl = std::get_if<DrawTiles>(&cmd)) {
            for (const Tile& tile : tl->tiles)
                if (tile.opacity > 0) shownTargets.push_back(tl->id);
        }
    }
    int skipping = 0;  // depth inside a target not drawn into

    for (const DrawCommand& cmd : list.commands()) {
        if (skipping > 0) {
            // Nested targets raise the depth and their ends lower it. The end that brings it to 0
            // is swallowed here as well, so no context is popped for a target that was never
            // pushed.
            skipping += std::holds_alternative<BeginTarget>(cmd) ? 1
                        : std::holds_alternative<EndTarget>(cmd) ? -1
                                                                 : 0;
            continue;
        }
        if (const auto* b = std::get_if<BeginTarget>(&cmd);
            b && std::find(shownTargets.begin(), shownTargets.end(), b->id) == shownTargets.end()) {
            skipping = 1;
            continue;
        }
        if (const auto* q = std::get_if<TexturedQuad>(&cmd)) {
            Vec2 p[4];
            for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(q->corners[i]);
            // A picture that cannot show (transparent, at scale 0, outside the clip) is not
            // uploaded: a scene often waits with many of its pictures hidden so.
            SDL_Texture* tex = (q->color.a == 0 || !visible(p)) ? nullptr : upload(q->texture);
            drawTextured(tex, p, q->uv, q->texture ? q->texture->width() : 0,
                         q->texture ? q->texture->height() : 0, q->color, q->blend);
        } else if (const auto* s = std::get_if<SolidQuad>(&cmd)) {
            Vec2 p[4];
            for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(s->corners[i]);
            const Color4B c[4] = {s->color, s->color, s->color, s->color};
            drawSolid(p, c, s->blend);
        } else if (const auto* g = std::get_if<GradientQuad>(&cmd)) {
            Vec2 p[4];
            for (int i = 0; i < 4; ++i) p[i] = m_.toPixel(g->corners[i]);
            drawSolid(p, g->colors, BlendMode::Normal);
        } else if (const auto* t = std::get_if<TextItem>(&cmd)) {
            drawText(*t);
        } else if (const auto* c = std::get_if<PushClip>(&cmd)) {
            auto& clips = contexts_.back().clips;
            // An inverted stencil keeps everything outside it: the rectangle alone cannot say
            // that, so it clips nothing.
            clips.push_back(c->inverted ? clips.back() : intersect(clips.back(), pixelRect(m_, c->rect)));
            applyClip();
        } else if (std::holds_alternative<PopClip>(cmd)) {
            auto& clips = contexts_.back().clips;
            // The bottom clip stays, as applyClip and visible read the last entry without checking
            // that there is one.
            if (clips.size() > 1) clips.pop_back();
            applyClip();
        } else if (const auto* b = std::get_if<BeginTarget>(&cmd)) {
            Target& tg = target(b->id);
            // A target starts from the full viewport, not the clip around it, since its content
            // may be shown elsewhere when it is drawn.
            contexts_.push_back(Context{tg.texture, {viewport}});
            SDL_SetRenderTarget(r_, tg.texture);
            SDL_RenderSetClipRect(r_, nullptr);
            // Cleared to transparent rather than black, so places nothing covers let the
            // background through when the target is drawn.
            SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
            SDL_RenderClear(r_);
            applyClip();
            ++stats_.targets;
        } else if (std::holds_alternative<EndTarget>(cmd)) {
            if (contexts_.size() > 1) contexts_.pop_back();
            // SDL is switched back to the enclosing target before its clip is applied, because the
            // clip setting acts on the current target.
            SDL_SetRenderTarget(r_, contexts_.back().target);
            applyClip();
        } else if (const auto* d = std::get_if<DrawTarget>(&cmd)) {
            auto it = targets_.find(d->id);
            if (it == targets_.end() || !it->second.texture || d->opacity <= 0) continue;
            SDL_SetTextureAlphaMod(it->second.texture,
                                   Uint8(std::lround(std::clamp(d->opacity, 0.0f, 1.0f) * 255)));
            // The target is as large as the window, so it is drawn at full size and only moved by
            // the offset.
            const SDL_FRect dst{d->offset.x * m_.sx, -d->offset.y * m_.sy, float(m_.width), float(m_.height)};
            SDL_RenderCopyF(r_, it->second.texture, nullptr, &dst);
        } else if (const auto* tl = std::get_if<DrawTiles>(&cmd)) {
            auto it = targets_.find(tl->id);
            if (it == targets_.end() || !it->second.texture) continue;
            for (const Tile& tile : tl->tiles) {
                if (tile.opacity <= 0) continue;
                const SDL_Rect r = pixelRect(m_, tile.rect);
                SDL_SetTextureAlphaMod(it->second.texture,
                                       Uint8(std::lround(std::clamp(tile.opacity, 0.0f, 1.0f) * 255)));
                // Source and destination are the same rectangle, so each tile reveals its piece of
                // the target in place, with its own opacity.
                SDL_RenderCopy(r_, it->second.texture, &r, &r);
            }
        }
    }
}

}  // namespace eng

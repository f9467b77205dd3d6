/*
 * Turns text items into textures and keeps them for reuse between frames. get() builds a key from
 * the item, size and outline; on a miss renderLines() sets the lines on one surface, with handles
 * from font(), and the result is uploaded as a texture. endFrame() advances the frame count that
 * get() stamps on entries and destroys those left unused too long, so an entry's pointer must not
 * be used after it is dropped.
 */
#include "engine/sdl/TextCache.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/TextScript.h"

namespace eng {

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0) Log::print("text: SDL_ttf did not start: %s", TTF_GetError());
}

// The renderer must outlive the cache: SDL destroys a renderer's textures along with it, and these
// would then be destroyed twice.
TextCache::~TextCache() {
    for (auto& [k, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* TextCache::font(const std::string& file, int size, int outline) {
    const auto key = std::make_tuple(file, size, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Failure is remembered per file, not per size: after one failed open no further size is
    // tried, and the log gets one line. Handles already open are still found above.
    if (failedFonts_.count(file)) return nullptr;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
    if (!f) {
        failedFonts_.insert(file);
        Log::print("text: cannot open font \"%s\"%s; its labels stay empty", file.c_str(),
                   file.empty() ? " (no font file and no system font)" : "");
        return nullptr;
    }
    // The outline is a property of the face handle; outlined text gets a handle of its own so
    // that switching does not flush the glyph cache of the plain one.
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts_[key] = f;
    return f;
}

// Each line is shaped in its own script and direction (Arabic joined and set right to left,
// Devanagari's conjuncts formed), as FontMetrics measured it. The layout itself is not mirrored.
// Without a shaper in SDL_ttf (the web build's) both calls do nothing and the line is drawn from
// its plain advances.
void TextCache::shapeFor(TTF_Font* f, const std::string& line) {
    if (!f) return;
    const TextScript script = TextScript::of(line);
    TTF_SetFontScriptName(f, script.tag);
    TTF_SetFontDirection(f, script.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
}

SDL_Surface* TextCache::renderLines(const TextItem& item, int pixelSize, int outline) {
    TTF_Font* fill = font(item.fontFile, pixelSize, 0);
    TTF_Font* edge = outline > 0 ? font(item.fontFile, pixelSize, outline) : nullptr;
    if (!fill || (outline > 0 && !edge)) return nullptr;
    std::vector<std::string> lines = item.lines;
    if (lines.empty()) lines.push_back(item.text);
    const int skip = std::max(1, TTF_FontLineSkip(fill));
    std::vector<int> widths;
    // Starts at 1 so that a block of empty lines still gets a surface of valid width.
    int blockW = 1;
    for (const auto& l : lines) {
        int w = 0, h = 0;
        // Comes before measuring, since script and direction can change a line's width.
        shapeFor(fill, l);
        if (!l.empty()) TTF_SizeUTF8(fill, l.c_str(), &w, &h);
        widths.push_back(w);
        blockW = std::max(blockW, w);
    }
    // Room for the outline on both sides: a block 100 wide with two lines, a skip of 30 and an
    // outline of 2 gives 104 by 64.
    const int W = blockW + 2 * outline;
    const int H = skip * int(lines.size()) + 2 * outline;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0, 0, 0, 0));
    // Drawn opaque whatever the item's alpha; the cache key leaves alpha out to match.
    const SDL_Color fg{item.color.r, item.color.g, item.color.b, 255};
    const SDL_Color oc{item.outlineColor.r, item.outlineColor.g, item.outlineColor.b, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        int x = 0;
        // In a block 100 wide, a line of 60 starts at 20 when centred and at 40 when set right.
        if (item.hAlign == HAlign::Center) x = (blockW - widths[i]) / 2;
        if (item.hAlign == HAlign::Right) x = blockW - widths[i];
        const int y = int(i) * skip;
        // The handles keep the script and direction of the last line they were given, so both are
        // set again for each line; shapeFor() skips a null edge.
        shapeFor(fill, lines[i]);
        shapeFor(edge, lines[i]);
        if (edge) {
            // The edge goes down first so that the fill covers its middle. Its surface already
            // includes the outline's margin, so it sits at x, y while the fill moves in by the
            // outline's width.
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(edge, lines[i].c_str(), oc)) {
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
                SDL_Rect at{x, y, s->w, s->h};
                SDL_BlitSurface(s, nullptr, out, &at);
                SDL_FreeSurface(s);
            }
        }
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(fill, lines[i].c_str(), fg)) {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_Rect at{x + outline, y + outline, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &at);
            SDL_FreeSurface(s);
        }
    }
    return out;
}

const TextCache::Entry* TextCache::get(const TextItem& item, int pixelSize, int outline) {
    if (item.text.empty() || pixelSize <= 0) return nullptr;
    std::string key = item.fontFile;
    key += '|' + std::to_string(pixelSize) + '|' + std::to_string(outline) + '|' +
           std::to_string(int(item.hAlign));
    const Color4B c = item.color, o = item.outlineColor;
    for (int v : {int(c.r), int(c.g), int(c.b), int(o.r), int(o.g), int(o.b)}) key += '|' + std::to_string(v);
    key += '|';
    if (item.lines.empty()) key += item.text;
    // The line end keeps different breaks apart: "ab", "c" and "a", "bc" would otherwise share a
    // key.
    for (const auto& l : item.lines) key += l + '\n';
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    SDL_Surface* s = renderLines(item, pixelSize, outline);
    // Failures are not stored, so the next call for the same item tries again.
    if (!s) return nullptr;
    ++renders_;
    Entry e;
    e.texture = SDL_CreateTextureFromSurface(renderer_, s);
    e.width = s->w;
    e.height = s->h;
    e.lastUsed = frame_;
    SDL_FreeSurface(s);
    if (!e.texture) return nullptr;
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    return &(entries_[key] = e);
}

void TextCache::endFrame(long keepFrames) {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With keepFrames 2, an entry last used in frame 10 survives until the count reaches 13.
        if (frame_ - it->second.lastUsed > keepFrames) {
            // Called while the texture still exists, so the receiver can drop what it holds for
            // that pointer.
            if (onDestroy_) onDestroy_(it->second.texture);
            SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng

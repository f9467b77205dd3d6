/*
 * Keeps stretched copies of textures, one per source, source rectangle and output size, so that a
 * repeated stretch becomes a map lookup. A miss renders the copy through a temporary render target
 * and stamps it with the current frame number; a hit renews the stamp. The end of each frame
 * evicts by that stamp, first by age and then by total size. The byte total has to fall with every
 * removal, since the budget check relies on it.
 */
#include "engine/sdl/ScaledCopies.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/base/Log.h"

namespace eng {

ScaledCopies::ScaledCopies(SDL_Renderer* renderer) : r_(renderer) {}

ScaledCopies::~ScaledCopies() {
    for (auto& [k, c] : copies_) SDL_DestroyTexture(c.texture);
}

SDL_Texture* ScaledCopies::get(SDL_Texture* source, const SDL_Rect& src, int w, int h) {
    if (!source || w <= 0 || h <= 0) return nullptr;
    const Key key{source, src.x, src.y, src.w, src.h, w, h};
    if (auto it = copies_.find(key); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    Uint32 format = 0;
    if (SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    SDL_Texture* copy = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) {
        Log::print("render: no %dx%d copy of a picture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    // Drawn into the copy as it is: every pixel replaced, tint and opacity applied later.
    SDL_Texture* target = SDL_GetRenderTarget(r_);
    // The caller's target and clip are saved here and put back after the copy, so drawing already
    // under way continues where it was.
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(r_) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(r_, &clip);
    SDL_SetRenderTarget(r_, copy);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderCopy(r_, source, &src, nullptr);
    SDL_SetRenderTarget(r_, target);
    SDL_RenderSetClipRect(r_, clipped ? &clip : nullptr);
    // Counted as four bytes per pixel whatever the format: a 100x50 copy adds 20000.
    const size_t bytes = size_t(w) * size_t(h) * 4;
    copies_[key] = Copy{copy, frame_, bytes};
    ++made_;
    bytes_ += bytes;
    return copy;
}

void ScaledCopies::forget(SDL_Texture* source) {
    // INT_MIN in the other fields sorts before any real key of this source, so the walk starts at
    // its first copy.
    for (auto it = copies_.lower_bound(Key{source, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
         it != copies_.end() && it->first.source == source;) {
        bytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        it = copies_.erase(it);
    }
}

void ScaledCopies::endFrame() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (frame_ - it->second.lastUsed >= kKeepFrames) {
            bytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    // A picture growing or shrinking leaves a copy per size behind it: past the budget the
    // longest unused go first (those drawn this frame stay).
    if (bytes_ > kBudgetBytes) {
        std::vector<std::map<Key, Copy>::iterator> byAge;
        for (auto it = copies_.begin(); it != copies_.end(); ++it)
            if (it->second.lastUsed < frame_) byAge.push_back(it);
        std::sort(byAge.begin(), byAge.end(),
                  [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
        // Erasing from a map leaves its other iterators valid, so the sorted list stays usable.
        for (auto it : byAge) {
            if (bytes_ <= kBudgetBytes) break;
            bytes_ -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            copies_.erase(it);
        }
    }
    // Advanced last: copies used this frame must still equal frame_ in the checks above.
    ++frame_;
}

}  // namespace eng

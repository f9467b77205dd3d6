#pragma once
// Labels as SDL textures: each distinct text, font, pixel size, colour and outline is rendered
// once with SDL2_ttf and kept while it is drawn; an entry not drawn for a while is freed, so a
// label whose text changed leaves its old picture behind only briefly. Opacity is applied when
// drawing (alpha modulation), so fading labels are not rendered again.
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/DrawList.h"

namespace eng {

class TextCache {
  public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
        long lastUsed = 0;
    };

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The picture of `item` at `pixelSize` (its font size times the on-screen scale); nullptr
    // when there is nothing to show or the font cannot be opened (logged once per font).
    const Entry* get(const TextItem& item, int pixelSize, int outlinePixels);
    // Frees entries not used during the last `keepFrames` frames; call once per frame.
    void endFrame(long keepFrames = 120);
    // Told of each picture just before endFrame() destroys it (copies made of it must go).
    void setDestroyHook(std::function<void(SDL_Texture*)> hook) { onDestroy_ = std::move(hook); }
    size_t size() const { return entries_.size(); }
    // Renders made so far (tests: a cached label is not rendered again).
    long renders() const { return renders_; }

  private:
    TTF_Font* font(const std::string& file, int size, int outline);
    SDL_Surface* renderLines(const TextItem& item, int pixelSize, int outline);
    static void shapeFor(TTF_Font* font, const std::string& line);

    SDL_Renderer* renderer_;
    std::map<std::string, Entry> entries_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::set<std::string> failedFonts_;
    long frame_ = 0;
    long renders_ = 0;
    std::function<void(SDL_Texture*)> onDestroy_;
};

}  // namespace eng

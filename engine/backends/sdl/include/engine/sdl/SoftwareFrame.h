#pragma once
// A frame drawn with SDL's software renderer into memory: no window, no display, no GPU.
// Screenshots of headless runs, pixel tests and benchmarks use it.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/sdl/PixelMapping.h"
#include "engine/sdl/SdlRenderer.h"

namespace eng {

class SoftwareFrame {
  public:
    SoftwareFrame(int width, int height);
    ~SoftwareFrame();
    SoftwareFrame(const SoftwareFrame&) = delete;
    SoftwareFrame& operator=(const SoftwareFrame&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Draws with the view's mapping for this size, or with the one given.
    void draw(const DrawList& list);
    void draw(const DrawList& list, const PixelMapping& mapping);
    // Draws the list only inside `parts` (SdlRenderer::damage), the rest of the frame kept.
    void drawParts(const DrawList& list, const PixelMapping& mapping, const std::vector<SDL_Rect>& parts);
    // RGBA of one pixel (origin top-left); 0 outside.
    Color4B pixel(int x, int y) const;
    bool savePng(const std::string& file, std::string& error) const;
    SdlRenderer& renderer() { return *renderer_; }

    // The screenshot hook of the headless driver: draws `list` for a window of `window` pixels
    // and writes it as PNG.
    static bool screenshot(const DrawList& list, Size window, const std::string& file, std::string& error);

  private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace eng

/*
 * Draws a DrawList into memory instead of a window: a surface holds the pixels, a software
 * renderer targets it, and an SdlRenderer issues the drawing. Each stage needs the one before it,
 * so a failed start leaves no renderer_ and the draw calls then do nothing. Drawn pixels can be
 * read singly or written out as a PNG; screenshot() takes that whole path on a temporary frame.
 */
#include "engine/sdl/SoftwareFrame.h"

#include <cerrno>
#include <cstring>

#include <SDL_image.h>

#include <cmath>

#include "engine/base/Log.h"

namespace eng {

SoftwareFrame::SoftwareFrame(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    // Covers both failures: without a surface no renderer is tried.
    if (!sdl_) {
        Log::print("render: no software renderer for %dx%d: %s", width, height, SDL_GetError());
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_);
}

SoftwareFrame::~SoftwareFrame() {
    renderer_.reset();  // its textures belong to sdl_
    // Goes before the surface, which this renderer draws into.
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SoftwareFrame::draw(const DrawList& list) {
    draw(list, PixelMapping::fromView(width_, height_));
}

void SoftwareFrame::draw(const DrawList& list, const PixelMapping& mapping) {
    if (!renderer_) return;
    renderer_->draw(list, mapping);
    SDL_RenderPresent(sdl_);  // the software renderer flushes its queued commands here
}

void SoftwareFrame::drawParts(const DrawList& list, const PixelMapping& mapping,
                              const std::vector<SDL_Rect>& parts) {
    if (!renderer_) return;
    renderer_->drawParts(list, mapping, parts);
    SDL_RenderPresent(sdl_);
}

Color4B SoftwareFrame::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // The pitch counts bytes and may exceed four per pixel of width, so rows are stepped in bytes
    // and only then indexed as 32-bit pixels.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch);
    Uint8 r, g, b, a;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

bool SoftwareFrame::savePng(const std::string& file, std::string& error) const {
    if (!surface_) {
        error = "no frame";
        return false;
    }
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    if (!out) {
        error = std::string("cannot write ") + file + ": " + std::strerror(errno);
        return false;
    }
    // The file's end is checked too: a full disk may take every write into the stream's buffer
    // and refuse only the flush when the file closes.
    errno = 0;
    // The 0 leaves the stream open, so that the close below can report its own result.
    const bool saved = IMG_SavePNG_RW(surface_, out, 0) == 0;
    // Closing may change errno, so the write's own reason is set aside first and preferred.
    const int savedErrno = errno;
    const bool closed = SDL_RWclose(out) == 0;
    if (saved && closed) return true;
    const int why = savedErrno ? savedErrno : errno;
    error = std::string("cannot write ") + file + ": " + (why ? std::strerror(why) : IMG_GetError());
    return false;
}

bool SoftwareFrame::screenshot(const DrawList& list, Size window, const std::string& file,
                               std::string& error) {
    const int w = int(std::lround(window.width)), h = int(std::lround(window.height));
    // Tested after rounding: a width of 0.4 has become 0 and is refused.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "window size out of range";
        return false;
    }
    SoftwareFrame frame(w, h);
    if (!frame.ok()) {
        error = SDL_GetError();
        return false;
    }
    frame.draw(list);
    return frame.savePng(file, error);
}

}  // namespace eng

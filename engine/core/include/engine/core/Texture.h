#pragma once
// A decoded picture: size in pixels and its RGBA8 pixels (rows top to bottom, kept so that the
// desktop backend can upload them). Headless runs need the real size: hit tests depend on it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/RefCounted.h"
#include "engine/core/Size.h"

namespace eng {

class Texture : public RefCounted {
  public:
    // The largest side a decoded picture may have.
    static constexpr uint32_t kMaxSide = 4096;

    // Decodes a PNG file; nullptr (and one log line) when it is missing, not a valid PNG, larger
    // than kMaxSide on a side (told from its header, before anything is allocated), when its
    // pixels would pass the TextureBudget, or when there is no memory for them.
    static Texture* loadPng(const std::string& path);
    // From memory (tests, generated pictures). Pixels must hold width*height*4 bytes.
    static Texture* fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string path = "");

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const std::string& path() const { return path_; }

    // The name it was loaded under (the texture cache's key, as the game wrote it).
    void setPath(std::string p) { path_ = std::move(p); }

    // For the desktop backend: its own handle for the uploaded copy.
    void* backendHandle = nullptr;
    // Called when a texture is destroyed (the desktop backend frees its copy).
    static void setDestroyHook(void (*hook)(Texture*));
    ~Texture() override;

  private:
    static Texture* make(int width, int height, std::vector<uint8_t> rgba, std::string path);

    int width_ = 0, height_ = 0;
    int64_t counted_ = 0;  // bytes counted in the TextureBudget
    std::vector<uint8_t> pixels_;
    std::string path_;
};

}  // namespace eng

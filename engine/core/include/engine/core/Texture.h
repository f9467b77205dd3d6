#pragma once
// A picture: size in pixels and its RGBA8 pixels (rows top to bottom, kept so that the desktop
// backend can upload them). Headless runs need the real size: hit tests depend on it. A picture
// read from a PNG file knows its size at once and decodes its pixels the first time they are
// asked for, so building a scene costs no decoding for pictures that are hidden, and none at
// all where nothing draws pixels (the headless backend); where a backend has started the
// PictureDecoder, the decoding begins on a worker as soon as the file is read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/PictureDecoder.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Size.h"

namespace eng {

class PngFile;

class Texture : public RefCounted {
  public:
    // Opens a PNG file and checks its structure; nullptr (and one log line) when it is missing
    // or not a valid PNG. Pixel data that still fails to decode later gives one log line and a
    // transparent picture of the same size.
    static Texture* loadPng(const std::string& path);
    // From memory (tests, generated pictures). Pixels must hold width*height*4 bytes.
    static Texture* fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string path = "");

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    // Main thread only: decodes on the first call.
    const std::vector<uint8_t>& pixels() const;
    bool isDecoded() const { return !file_ && !job_; }
    // What the picture holds in memory now: the encoded file until decoded, the pixels after.
    size_t memoryBytes() const;
    const std::string& path() const { return path_; }

    // The name it was loaded under (the texture cache's key, as the game wrote it).
    void setPath(std::string p) { path_ = std::move(p); }

    // For the desktop backend: its own handle for the uploaded copy.
    void* backendHandle = nullptr;
    // Called when a texture is destroyed (the desktop backend frees its copy).
    static void setDestroyHook(void (*hook)(Texture*));
    ~Texture() override;

  private:
    Texture();
    void decode() const;

    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::unique_ptr<PngFile> file_;             // until decoded, when nobody decodes ahead
    mutable std::shared_ptr<PictureDecoder::Job> job_;  // until decoded, when a worker does
    std::string path_;
    std::string file_path_;  // for the log line of a late failure
};

}  // namespace eng

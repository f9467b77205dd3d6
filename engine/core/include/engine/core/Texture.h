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
    // The largest side a decoded picture may have.
    static constexpr uint32_t kMaxSide = 4096;

    // Opens a PNG file and checks its structure; nullptr (and one log line) when it is missing,
    // not a valid PNG, larger than kMaxSide on a side (told from its header, before the file is
    // read), when its pixels would pass the TextureBudget, or when there is no memory for them
    // (their room is taken now, untouched until decoded). Pixel data that still fails to decode
    // later gives one log line and a transparent picture of the same size.
    static Texture* loadPng(const std::string& path);
    // From memory (tests, generated pictures). Pixels must hold width*height*4 bytes.
    static Texture* fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string path = "");

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    // Main thread only: decodes on the first call (and again after dropPixels).
    const std::vector<uint8_t>& pixels() const;
    bool isDecoded() const { return !file_ && !job_; }
    // For a backend that has made its own copy of the pixels (the window's renderer uploads
    // every picture it draws): the picture lets its own copy go, so a picture on screen or kept
    // for a later visit is in memory once, not twice. Should pixels() be asked for again (another
    // renderer), the file is read and decoded again. Pictures made from memory have no file to
    // read back and keep theirs.
    void dropPixels() const;
    // Whether the picture itself holds its pixels (or its file) now; false once dropped.
    bool holdsPixels() const { return !dropped_; }
    // What the picture takes in memory: its pixels (decoded, about to be, or copied by a backend
    // that let them go here) and, until decoded, the file.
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
    static Texture* make(int width, int height, std::vector<uint8_t> rgba, std::string path);
    void decode() const;

    int width_ = 0, height_ = 0;
    int64_t counted_ = 0;                               // bytes counted in the TextureBudget
    mutable std::vector<uint8_t> pixels_;               // before decoding: empty, with room for all of them
    mutable std::unique_ptr<PngFile> file_;             // until decoded, when nobody decodes ahead
    mutable std::shared_ptr<PictureDecoder::Job> job_;  // until decoded, when a worker does
    std::string path_;
    std::string source_;         // the file it was read from (empty: made from memory)
    mutable bool dropped_ = false;
};

}  // namespace eng

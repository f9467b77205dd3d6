#include "engine/core/Texture.h"

#include "engine/base/Log.h"
#include "engine/core/PngFile.h"

namespace eng {
namespace {
void (*g_destroyHook)(Texture*) = nullptr;
}

Texture::Texture() = default;

Texture* Texture::loadPng(const std::string& path) {
    auto file = std::make_unique<PngFile>();
    if (!file->open(path)) {
        Log::print("Texture: cannot read PNG %s (%s)", path.c_str(), file->error().c_str());
        return nullptr;
    }
    auto* t = new Texture();
    t->autorelease();
    t->width_ = file->width();
    t->height_ = file->height();
    if (PictureDecoder::isRunning())
        t->job_ = PictureDecoder::submit(std::move(file));
    else
        t->file_ = std::move(file);
    t->path_ = path;
    t->file_path_ = path;
    return t;
}

Texture* Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string path) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto* t = new Texture();
    t->autorelease();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->path_ = std::move(path);
    return t;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (file_ || job_) decode();
    return pixels_;
}

void Texture::decode() const {
    std::string error;
    bool ok = false;
    if (job_) {
        ok = job_->take(pixels_, error);
        job_.reset();
    } else {
        ok = file_->decode(pixels_);
        if (!ok) error = file_->error();
        file_.reset();
    }
    if (!ok) {
        Log::print("Texture: cannot decode PNG %s (%s)", file_path_.c_str(), error.c_str());
        pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    }
}

size_t Texture::memoryBytes() const {
    if (file_) return file_->encodedBytes();
    // Being decoded on a worker: it will hold its pixels in a moment.
    if (job_) return size_t(width_) * size_t(height_) * 4;
    return pixels_.capacity();
}

void Texture::setDestroyHook(void (*hook)(Texture*)) {
    g_destroyHook = hook;
}
Texture::~Texture() {
    if (g_destroyHook) g_destroyHook(this);
}

}  // namespace eng

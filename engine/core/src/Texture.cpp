#include "engine/core/Texture.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/core/PngFile.h"
#include "engine/core/PngHeader.h"
#include "engine/core/TextureBudget.h"

namespace eng {
namespace {
void (*g_destroyHook)(Texture*) = nullptr;
}

Texture::Texture() = default;

Texture* Texture::loadPng(const std::string& path) {
    // The header alone says how much room the pixels would take: a small file that claims a huge
    // picture is refused before anything is allocated for it.
    const PngHeader header = PngHeader::readFile(path);
    if (header.ok && !header.fits(kMaxSide)) {
        Log::print("Texture: PNG %s is %ux%u, larger than %dx%d", path.c_str(), header.width, header.height,
                   kMaxSide, kMaxSide);
        return nullptr;
    }
    auto file = std::make_unique<PngFile>();
    if (!file->open(path)) {
        Log::print("Texture: cannot read PNG %s (%s)", path.c_str(), file->error().c_str());
        return nullptr;
    }
    const int64_t bytes = int64_t(file->width()) * file->height() * 4;
    if (!TextureBudget::reserve(bytes)) {
        Log::print("Texture: PNG %s (%dx%d) would pass the texture budget of %lld MiB", path.c_str(),
                   file->width(), file->height(), static_cast<long long>(TextureBudget::limit() >> 20));
        return nullptr;
    }
    // The room for the pixels is taken now: a picture there is no memory for fails here, as a
    // load, not later in a frame that draws it. Untouched until decoded, it is not resident.
    std::vector<uint8_t> room;
    try {
        room.reserve(size_t(bytes));
    } catch (const std::bad_alloc&) {
        TextureBudget::release(bytes);
        Log::print("Texture: no memory for the %dx%d pixels of %s", file->width(), file->height(),
                   path.c_str());
        return nullptr;
    }
    const int w = file->width(), h = file->height();
    Texture* t = make(w, h, std::move(room), path);
    if (!t) {
        TextureBudget::release(bytes);
        return nullptr;
    }
    t->source_ = path;
    if (PictureDecoder::isRunning())
        t->job_ = PictureDecoder::submit(std::move(file), std::move(t->pixels_));
    else
        t->file_ = std::move(file);
    return t;
}

Texture* Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string path) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    TextureBudget::charge(int64_t(rgba.size()));
    Texture* t = make(width, height, std::move(rgba), std::move(path));
    if (!t) TextureBudget::release(int64_t(size_t(width) * size_t(height) * 4));
    return t;
}

// The pixels' bytes are already counted; the texture gives them back when it goes.
Texture* Texture::make(int width, int height, std::vector<uint8_t> rgba, std::string path) {
    Texture* t = nullptr;
    try {
        t = new Texture();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    t->autorelease();
    t->width_ = width;
    t->height_ = height;
    t->counted_ = int64_t(size_t(width) * size_t(height) * 4);
    t->pixels_ = std::move(rgba);
    t->path_ = std::move(path);
    return t;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (dropped_) {
        dropped_ = false;
        file_ = std::make_unique<PngFile>();
        // The file may have been replaced meanwhile (a downloaded picture): one of another size
        // is not this picture.
        const bool same = file_->open(source_) && file_->width() == width_ && file_->height() == height_;
        if (!same) {
            Log::print("Texture: cannot read PNG %s again (%s)", source_.c_str(),
                       file_->error().empty() ? "its size changed" : file_->error().c_str());
            file_.reset();
            pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
            return pixels_;
        }
    }
    if (file_ || job_) decode();
    return pixels_;
}

void Texture::dropPixels() const {
    if (source_.empty() || dropped_) return;
    if (job_) {
        // A decode still running on a worker writes into the pixels: it is taken (and thrown
        // away) first, so nothing writes into memory given back.
        std::string error;
        job_->take(pixels_, error);
        job_.reset();
    }
    file_.reset();
    std::vector<uint8_t>().swap(pixels_);
    dropped_ = true;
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
        Log::print("Texture: cannot decode PNG %s (%s)", path_.c_str(), error.c_str());
        pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    }
}

size_t Texture::memoryBytes() const {
    const size_t px = size_t(width_) * size_t(height_) * 4;
    return file_ ? px + file_->encodedBytes() : px;
}

void Texture::setDestroyHook(void (*hook)(Texture*)) {
    g_destroyHook = hook;
}

Texture::~Texture() {
    if (g_destroyHook) g_destroyHook(this);
    TextureBudget::release(counted_);
}

}  // namespace eng

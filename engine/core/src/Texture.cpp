#include "engine/core/Texture.h"

#include <png.h>

#include <cstring>
#include <new>

#include "engine/base/Log.h"
#include "engine/core/PngHeader.h"
#include "engine/core/TextureBudget.h"

namespace eng {

Texture* Texture::loadPng(const std::string& path) {
    // The header alone says how much room the pixels would take: a small file that claims a huge
    // picture is refused before anything is allocated for it.
    const PngHeader header = PngHeader::readFile(path);
    if (header.ok && !header.fits(kMaxSide)) {
        Log::print("Texture: PNG %s is %ux%u, larger than %dx%d", path.c_str(), header.width, header.height,
                   kMaxSide, kMaxSide);
        return nullptr;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        Log::print("Texture: cannot read PNG %s (%s)", path.c_str(), image.message);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        Log::print("Texture: PNG %s is %ux%u, larger than %dx%d", path.c_str(), image.width, image.height,
                   kMaxSide, kMaxSide);
        png_image_free(&image);
        return nullptr;
    }
    const int64_t bytes = int64_t(PNG_IMAGE_SIZE(image));
    if (!TextureBudget::reserve(bytes)) {
        Log::print("Texture: PNG %s (%ux%u) would pass the texture budget of %lld MiB", path.c_str(),
                   image.width, image.height, static_cast<long long>(TextureBudget::limit() >> 20));
        png_image_free(&image);
        return nullptr;
    }
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        TextureBudget::release(bytes);
        Log::print("Texture: no memory for the %ux%u pixels of %s", image.width, image.height, path.c_str());
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        TextureBudget::release(bytes);
        Log::print("Texture: cannot decode PNG %s (%s)", path.c_str(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    png_image_free(&image);
    Texture* t = make(int(image.width), int(image.height), std::move(pixels), path);
    if (!t) TextureBudget::release(bytes);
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
    t->counted_ = int64_t(rgba.size());
    t->pixels_ = std::move(rgba);
    t->path_ = std::move(path);
    return t;
}

}  // namespace eng

namespace eng {
namespace {
void (*g_destroyHook)(Texture*) = nullptr;
}
void Texture::setDestroyHook(void (*hook)(Texture*)) {
    g_destroyHook = hook;
}
Texture::~Texture() {
    if (g_destroyHook) g_destroyHook(this);
    TextureBudget::release(counted_);
}
}  // namespace eng

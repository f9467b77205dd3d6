#include "engine/core/Texture.h"

#include <png.h>

#include <cstring>

#include "engine/base/Log.h"

namespace eng {

Texture* Texture::loadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        Log::print("Texture: cannot read PNG %s (%s)", path.c_str(), image.message);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    // Pictures larger than any screen texture would be a damaged or hostile file.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        Log::print("Texture: PNG %s has an unusable size %ux%u", path.c_str(), image.width, image.height);
        png_image_free(&image);
        return nullptr;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        Log::print("Texture: cannot decode PNG %s (%s)", path.c_str(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    auto* t = fromPixels(int(image.width), int(image.height), std::move(pixels), path);
    png_image_free(&image);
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
}
}  // namespace eng

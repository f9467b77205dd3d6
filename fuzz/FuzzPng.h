#pragma once
// A small solid picture for the targets that need a texture beside the file they read.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline bool writePng(const std::string& path, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0x80);
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

}  // namespace fuzz

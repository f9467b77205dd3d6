/*
 * Fills an RGBA buffer with one packed colour and has libpng's simplified API write it out,
 * creating the parent folders first.
 */
#pragma once
// Writes solid-colour PNG pictures for the tests.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline bool writePng(const std::string& path, int w, int h, uint32_t rgba = 0x336699ff) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Red sits in the top byte: the default 0x336699ff gives red 0x33, green 0x66, blue 0x99
        // and alpha 0xff.
        px[i] = uint8_t(rgba >> 24);
        px[i + 1] = uint8_t(rgba >> 16);
        px[i + 2] = uint8_t(rgba >> 8);
        px[i + 3] = uint8_t(rgba);
    }
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

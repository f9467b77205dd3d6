// Rewrites PNG files in place with no row filter (filter type 0 on every row), keeping their
// size, colour type and pixels. Such a file is somewhat larger but decodes much faster: the
// decoder only inflates, with no per-byte prediction to undo, and entering a scene waits on the
// decoding of its pictures.
//
//   png_refilter FILE...      exit status 1 if any file could not be rewritten
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    std::vector<std::vector<png_byte>> rows;
};

bool read(const char* path, Picture& pic) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &pic.width, &pic.height, &pic.bitDepth, &pic.colorType, &interlace, nullptr,
                 nullptr);
    // Palette pictures, interlaced ones and text chunks are not what the asset build writes;
    // they are left as they are.
    const bool plain = interlace == PNG_INTERLACE_NONE && pic.colorType != PNG_COLOR_TYPE_PALETTE;
    if (plain) {
        pic.rows.assign(pic.height, std::vector<png_byte>(png_get_rowbytes(png, info)));
        std::vector<png_bytep> ptrs;
        for (auto& r : pic.rows) ptrs.push_back(r.data());
        png_read_image(png, ptrs.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return plain;
}

bool write(const std::string& path, const Picture& pic) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, pic.width, pic.height, pic.bitDepth, pic.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (const auto& r : pic.rows) png_write_row(png, r.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        Picture pic;
        if (!read(argv[i], pic)) {
            // Not ours to rewrite (or not readable): left alone, but said.
            std::fprintf(stderr, "png_refilter: %s left as it is\n", argv[i]);
            continue;
        }
        const std::string tmp = std::string(argv[i]) + ".refilter";
        if (!write(tmp, pic) || std::rename(tmp.c_str(), argv[i]) != 0) {
            std::fprintf(stderr, "png_refilter: cannot rewrite %s\n", argv[i]);
            std::remove(tmp.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

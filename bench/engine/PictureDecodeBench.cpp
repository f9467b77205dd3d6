// Decoding every PNG of a folder tree to RGBA, as the window does when a scene shows them:
// total milliseconds over all files, median of the runs, and the bytes read and produced.
//
//   bench_picture_decode FOLDER [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/PngFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_picture_decode FOLDER [--runs N]\n");
        return 2;
    }
    int runs = 5;
    for (int i = 2; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(argv[1]))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<double> times;
    size_t encoded = 0, decoded = 0;
    for (int r = 0; r < runs; ++r) {
        double ms = 0;
        encoded = decoded = 0;
        for (const std::string& f : files) {
            eng::PngFile png;
            if (!png.open(f)) continue;  // reading is not what is timed
            encoded += png.encodedBytes();
            std::vector<uint8_t> rgba;
            const auto t0 = std::chrono::steady_clock::now();
            if (png.decode(rgba)) decoded += rgba.size();
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("files %zu  encoded %.2f MB  decoded %.2f MB  decode_ms %.2f\n", files.size(), encoded / 1e6,
                decoded / 1e6, times[times.size() / 2]);
    return 0;
}

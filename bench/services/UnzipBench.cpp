// Extracting one password-protected archive of the flag pictures: NuvikRes::unzipFile against
// Info-ZIP's `unzip -P`, in the same run on the same archive. The archive is made with
// `zip -P` from the built asset tree's gfx/Bendera; without it (assets not built) from
// generated pictures of the same count and a similar size, which the run's label says.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BuildPaths.h"
#include "engine/base/Log.h"
#include "services/NuvikRes.h"

namespace fs = std::filesystem;

namespace {

const char* kPassword = "Q1iw9kkgwqgkG2as-bench-piece";

struct Archive {
    std::string dir;  // holds the zip; unzipFile extracts here
    std::string zip;
    std::string unzipDir;  // Info-ZIP extracts here
    std::string source;
    int files = 0;
};

// A fresh folder for one archive and the folder Info-ZIP extracts it into.
Archive freshArchive() {
    Archive r;
    char tmpl[] = "/tmp/kb-unzip-bench-XXXXXX";
    r.dir = std::string(mkdtemp(tmpl)) + "/";
    r.unzipDir = r.dir + "infozip/";
    fs::create_directories(r.unzipDir);
    return r;
}

const Archive& archive() {
    static Archive a = [] {
        Archive r = freshArchive();
        const fs::path flags = fs::path(buildpaths::assetDir) / "gfx" / "Bendera";
        fs::path top;
        if (fs::is_directory(flags)) {
            top = fs::path(buildpaths::assetDir) / "gfx";
            r.source = "flag pictures";
        } else {
            top = r.dir + "generated";
            std::mt19937 rng(7);
            for (int i = 0; i < 188; ++i) {
                const fs::path p = top / "Bendera" / std::to_string(i % 5 + 1) / (std::to_string(i) + ".png");
                fs::create_directories(p.parent_path());
                std::ofstream out(p, std::ios::binary);
                std::string bytes(12000 + rng() % 20000, '\0');
                for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char(k % 7 == 0 ? rng() : k / 64);
                out << bytes;
            }
            r.source = "generated pictures";
        }
        for (auto& e : fs::recursive_directory_iterator(top / "Bendera"))
            if (e.is_regular_file()) ++r.files;
        r.zip = r.dir + "dat.zip";
        const std::string cmd = "cd '" + top.string() + "' && zip -q -r -X -P '" + kPassword + "' '" + r.zip +
                                "' Bendera >/dev/null";
        if (std::system(cmd.c_str()) != 0) r.zip.clear();
        return r;
    }();
    return a;
}

// About 20 MB of pictures and sounds: copies of the built tree's gfx/ and sfx/ side by side
// until the archive holds that much (skipped when the tree is not built).
const Archive& largeArchive() {
    static Archive a = [] {
        Archive r = freshArchive();
        const fs::path assets(buildpaths::assetDir);
        if (!fs::is_directory(assets / "gfx") || !fs::is_directory(assets / "sfx")) return r;
        const fs::path top = r.dir + "tree";
        uintmax_t bytes = 0;
        for (int copy = 0; bytes < 20u * 1000 * 1000; ++copy) {
            for (const char* sub : {"gfx", "sfx"}) {
                const fs::path to = top / ("copy" + std::to_string(copy)) / sub;
                fs::create_directories(to);
                fs::copy(assets / sub, to, fs::copy_options::recursive);
            }
            bytes = 0;
            r.files = 0;
            for (auto& e : fs::recursive_directory_iterator(top))
                if (e.is_regular_file()) {
                    bytes += e.file_size();
                    ++r.files;
                }
        }
        r.source = "pictures and sounds, " + std::to_string(bytes / 1000000) + " MB";
        r.zip = r.dir + "dat.zip";
        const std::string cmd =
            "cd '" + top.string() + "' && zip -q -r -X -P '" + kPassword + "' '" + r.zip + "' . >/dev/null";
        if (std::system(cmd.c_str()) != 0) r.zip.clear();
        return r;
    }();
    return a;
}

void unzipWithNuvikRes(benchmark::State& state, const Archive& a) {
    if (a.zip.empty()) {
        state.SkipWithError("no archive (zip or the asset tree not available)");
        return;
    }
    eng::Log::setEchoToStderr(false);
    for (auto _ : state) {
        if (!NuvikRes::unzipFile(a.zip, false, kPassword)) state.SkipWithError("unzipFile failed");
    }
    state.SetLabel(a.source + ", " + std::to_string(a.files) + " files");
}

void unzipWithInfoZip(benchmark::State& state, const Archive& a) {
    if (a.zip.empty()) {
        state.SkipWithError("no archive (zip or the asset tree not available)");
        return;
    }
    const std::string cmd =
        "unzip -q -o -P '" + std::string(kPassword) + "' '" + a.zip + "' -d '" + a.unzipDir + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    state.SetLabel(a.source + ", " + std::to_string(a.files) + " files");
}

void BM_unzipFile(benchmark::State& state) {
    unzipWithNuvikRes(state, archive());
}
void BM_InfoZipUnzip(benchmark::State& state) {
    unzipWithInfoZip(state, archive());
}
void BM_unzipFile20MB(benchmark::State& state) {
    unzipWithNuvikRes(state, largeArchive());
}
void BM_InfoZipUnzip20MB(benchmark::State& state) {
    unzipWithInfoZip(state, largeArchive());
}

BENCHMARK(BM_unzipFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InfoZipUnzip)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_unzipFile20MB)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_InfoZipUnzip20MB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

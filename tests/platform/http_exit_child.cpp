// Child of the exit test: starts HTTPS transfers from the test's server that are still streaming
// when main returns, so the process exits while the HTTP worker is in the middle of TLS reads.
// Arguments: the server's authority file, its base address, the writable folder. Exit code 0
// expected; 3 when the transfers never got under way.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"

namespace {

// Bytes the download has written so far under its temporary name.
uintmax_t downloaded(const std::string& folder) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(".big.bin.part-", 0) == 0) return e.file_size(ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    eng::Log::setEchoToStderr(false);
    const std::string base = argv[2], folder = argv[3];
    eng::Files::setWritablePath(folder);
    eng::HttpClient::setCaFile(argv[1]);
    // No cap ends a stream early: all five are still running when the process ends.
    eng::HttpLimits limits;
    limits.maxResponseBytes = limits.maxDownloadBytes = int64_t{1} << 40;
    limits.totalTimeout = 600;
    eng::HttpClient::setLimits(limits);
    for (int i = 0; i < 4; ++i) eng::HttpClient::get(base + "stream/1000000000");
    // Never destroyed: its download is still running when the process ends.
    auto* downloader = new eng::FileDownloader();
    downloader->createDownloadFileTask(base + "stream/1000000000", folder + "big.bin", "big");
    // Until every transfer is well under way (data flowing into the download).
    bool flowing = false;
    for (int i = 0; i < 2000 && !flowing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flowing = eng::HttpClient::activeTransfers() == 5 && downloaded(folder) > 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return flowing ? 0 : 3;
}

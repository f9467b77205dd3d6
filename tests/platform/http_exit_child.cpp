// Child of the exit test: starts HTTPS transfers from the test's server that are still streaming
// when main returns, so the process exits while the HTTP worker is in the middle of TLS reads.
// Arguments: the server's authority file, its base address, the writable folder. Exit code 0
// expected; 3 when the transfers never got under way.
// With the arguments "refused" and a writable folder: a downloader kept until the process ends
// whose only task was refused (an address that is not http or https); at exit, after it is gone,
// the process must still have one thread (exit code 4: its destructor started the HTTP worker).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

size_t threads() {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// Runs after the downloader's destructor (registered before the downloader was made).
void checkThreadsAtExit() {
    if (threads() != 1) ::_exit(4);
}

int refusedOnly(const std::string& folder) {
    eng::Files::setWritablePath(folder);
    std::atexit(checkThreadsAtExit);
    static eng::FileDownloader downloader;
    bool refused = false;
    downloader.setOnError(
        [&](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, const std::string&) { refused = true; });
    downloader.createDownloadFileTask("ftp://127.0.0.1:1/unit.png", folder + "unit.png", "unit");
    for (int i = 0; i < 10 && !refused; ++i) eng::MainQueue::drain();
    return refused && threads() == 1 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "refused") return refusedOnly(argv[2]);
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

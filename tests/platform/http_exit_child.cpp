// Child of the exit test: starts HTTPS transfers that are still streaming when main returns, so
// the process exits while the HTTP worker is in the middle of TLS reads. Exit code 0 expected.
#include <chrono>
#include <cstdio>
#include <thread>

#include "LoopbackServer.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/FileDownloader.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    eng::Log::setEchoToStderr(false);
    eng::Files::setWritablePath(argv[3]);
    // Left running on purpose: it keeps sending while the process ends.
    auto* server = new LoopbackServer(argv[1], argv[2]);
    eng::HttpClient::setCaFile(argv[1]);
    for (int i = 0; i < 4; ++i) eng::HttpClient::get(server->url("/stream/1000000000"));
    auto* downloader = new eng::FileDownloader();
    downloader->createDownloadFileTask(server->url("/stream/1000000000"), std::string(argv[3]) + "big.bin",
                                       "big");
    // Until every transfer is well under way.
    for (int i = 0; i < 400 && server->requests().size() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return server->requests().size() == 5 ? 0 : 3;
}

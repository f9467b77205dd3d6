#pragma once
// The one thread that carries out every HTTP transfer (GET requests and file downloads) through
// libcurl's multi interface, so a slow server never holds up another transfer. Internal to
// eng_platform; HttpClient and FileDownloader are its users.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/HttpClient.h"

namespace eng {

struct HttpTransferResult {
    bool completed = false;   // the transfer ran to its end (any status)
    bool cancelled = false;   // abandoned before its end; nothing else is meaningful
    bool tooLarge = false;    // more data than the cap
    bool sinkFailed = false;  // the data sink refused a chunk (a file write failed)
    long status = 0;
    std::string error;  // short reason when !completed or the status is not 2xx
    bool ok() const { return completed && !tooLarge && !sinkFailed && status >= 200 && status < 300; }
};

struct HttpTransfer {
    std::string url;
    HttpLimits limits;
    int64_t maxBytes = 0;
    std::string caFile;
    // Who started it (HttpWorker::newOwner()), so that an owner can abandon all of its transfers.
    uint64_t owner = 0;
    // Worker thread: each chunk of the body; false aborts the transfer.
    std::function<bool(const char* data, size_t size)> onData;
    // Worker thread: exactly once per submitted transfer, also when it was cancelled.
    std::function<void(const HttpTransferResult&)> onDone;
};

class HttpWorker {
  public:
    static HttpWorker& instance();
    // The worker when it has been made, else null. For those who only ever undo work (a
    // downloader going away): making the worker then would start a thread and register its exit
    // handler in the middle of the process's exit, after the log it uses has gone.
    static HttpWorker* started();

    // Any thread. Returns the transfer's id.
    uint64_t submit(HttpTransfer transfer);
    void cancel(uint64_t id);
    // Abandons every transfer of `owner` submitted so far.
    void cancelOwner(uint64_t owner);
    static uint64_t newOwner();
    int active() const { return active_.load(); }

    struct State;

  private:
    HttpWorker();
    void run();
    // Process exit: abandons every transfer and lets the worker leave before the TLS library's
    // own exit handlers tear down what a running transfer uses.
    static void stopAtExit();
    State* state_;  // never freed (see instance())
    std::atomic<int> active_{0};
};

}  // namespace eng

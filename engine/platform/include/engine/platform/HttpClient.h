#pragma once
// HTTP GET, fire-and-forget. Requests are carried out by libcurl on one worker thread (shared
// with the file downloader); the caller never waits. Only http and https are allowed, also on
// redirects (at most 5); certificates are verified; there are connect, total and low-speed
// time-outs and a cap on the size of a response. Every request appears in the event stream as
// {"ev":"http","url":<address with secrets masked>}.
// An optional completion runs on the main thread (through eng::MainQueue) with the outcome.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

struct HttpResponse {
    bool ok = false;    // transfer completed and the status was 2xx
    long status = 0;    // HTTP status, 0 when no response came
    std::string body;   // the whole response (an error status too); empty when cut short
    std::string error;  // short reason when !ok ("timeout", "refused", "status 404", ...)
};

struct HttpLimits {
    double connectTimeout = 10.0;  // seconds
    double totalTimeout = 30.0;    // seconds for the whole transfer
    long lowSpeedBytes = 1;        // slower than this many bytes/s ...
    long lowSpeedTime = 15;        // ... for this many seconds aborts the transfer
    long maxRedirects = 5;
    int64_t maxResponseBytes = 1 << 20;   // HttpClient::get responses
    int64_t maxDownloadBytes = 32 << 20;  // one FileDownloader task
};

class HttpClient {
  public:
    using Completion = std::function<void(const HttpResponse&)>;

    // Queues a GET and returns at once. A bad address (not http/https) logs one line, emits
    // nothing and calls `done` (if given) on the main thread with !ok.
    static void get(std::string_view url, Completion done = nullptr);

    // Limits for transfers started from now on (tests shorten the time-outs).
    static void setLimits(const HttpLimits& limits);
    static HttpLimits limits();

    // Extra certificate authority file (tests with their own TLS server); "" = system store.
    static void setCaFile(std::string_view path);
    static std::string caFile();

    // True when `url` starts with http:// or https:// (any case) and has a host.
    static bool isAllowedUrl(std::string_view url);

    // Transfers queued or running (tests wait for 0).
    static int activeTransfers();

    // Abandons every transfer (no completion runs), restores the default limits (tests).
    static void reset();
};

}  // namespace eng

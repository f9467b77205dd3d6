#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network and content-service tests (plain, or
// HTTPS with a certificate and key). Routes by request path:
//   /page/<name>           200, text/html, body "page <name>"
//   /status/<code>         that status, a short body
//   /bytes/<n>             200 with n bytes ('x'), announced in Content-Length
//   /stream/<n>            200 with n bytes and no Content-Length (connection close); while
//                          streams are held, the first half is sent and the rest waits
//   /hang                  reads the request and never answers
//   /redirect/<n>          302 to /redirect/<n-1>; /redirect/0 is /page/end
//   /to-ftp                302 to an ftp:// address
//   anything else          200, text/plain, "ok" (the content service's reports)
// Mode::NeverAnswer makes every path /hang: a service that accepts and then stays silent, to
// show the caller does not wait on it.
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "HttpTestServer.h"

class LoopbackServer {
  public:
    enum class Mode { Answer, NeverAnswer };

    explicit LoopbackServer(Mode mode = Mode::Answer);
    LoopbackServer(const std::string& certFile, const std::string& keyFile);

    int port() const { return server_.port(); }
    std::string url(const std::string& path) const { return server_.url(path); }
    std::string base() const { return url("/"); }
    // Request targets (path and query) in arrival order.
    std::vector<std::string> requests() { return server_.requests(); }
    std::vector<std::string> targets() { return requests(); }
    // Waits (real time, the HTTP worker is a real thread) until `count` requests were read.
    bool waitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000));
    void stop() { server_.stop(); }

    // Streams stop halfway until releaseStreams() (or the server's end): a test can look at a
    // download in progress without racing the loopback, which can finish 3 MB before the test's
    // next look on a busy machine.
    void holdStreams() { streamsHeld_.store(true); }
    void releaseStreams() { streamsHeld_.store(false); }

    // A port on 127.0.0.1 where nothing listens (see ClosedPort); both names are in use.
    static int closedPort();
    static int refusedPort() { return closedPort(); }

  private:
    void answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r);

    Mode mode_;
    std::atomic<bool> streamsHeld_{false};
    HttpTestServer server_;  // last: its threads use the members above
};

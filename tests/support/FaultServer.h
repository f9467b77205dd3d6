#pragma once
// A misbehaving HTTP server on 127.0.0.1 (plain, or TLS with the given certificate chain and
// key). Routes by request path:
//   /ok                 200 "fine"
//   /garbage            bytes that are no HTTP response, then close
//   /big-length         200 announcing and sending far more than any cap (until the peer leaves)
//   /big-stream         the same without a length header (connection close)
//   /truncated          announces 1000 bytes, sends 10, closes
//   /drip               announces 100 bytes, sends one a second
//   /stall              sends the headers (length 100), then nothing
//   /reset              reads the request and resets the connection
//   /to-file            302 to file:///etc/passwd
//   /loop               302 to /loop
//   /notpng             200, Content-Type image/png, an HTML body
//   anything else       404
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "HttpTestServer.h"

class FaultServer {
  public:
    FaultServer();
    FaultServer(const std::string& chainFile, const std::string& keyFile);
    // Every request, whatever its path, is answered as `route` would be.
    void answerEveryPathAs(const std::string& route) {
        std::lock_guard<std::mutex> lock(mutex_);
        everyPath_ = route;
    }

    std::string url(const std::string& path) const { return server_.url(path); }
    int connections() const { return server_.connections(); }
    // Request paths in arrival order.
    std::vector<std::string> requests() { return server_.requests(); }
    // Waits (real time, the HTTP worker is a real thread) until `count` requests were read.
    bool waitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        return server_.waitForRead(count, limit);
    }
    void stop() { server_.stop(); }

  private:
    void answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r);

    std::mutex mutex_;
    std::string everyPath_;
    HttpTestServer server_;  // last: its threads use the members above
};

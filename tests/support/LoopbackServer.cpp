/*
 * Answers each request by the form of its target, tried in order down one if-chain in answer(),
 * with "ok" as the fallback. HttpTestServer calls answer() from its connection threads. The only
 * state that changes between requests is streamsHeld_, an atomic that a test flips while a stream
 * is being sent.
 */
#include "LoopbackServer.h"

#include <algorithm>
#include <cstdlib>

#include "ClosedPort.h"

namespace {

// Each field in `extra` must bring its own CRLF, since the blank line that ends the head follows
// it directly.
std::string response(int code, const std::string& reason, const std::string& body,
                     const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra +
           "\r\n" + body;
}

}  // namespace

LoopbackServer::LoopbackServer(Mode mode)
    : mode_(mode),
      server_([this](HttpTestServer::Connection& c, const HttpTestServer::Request& r) { answer(c, r); }) {}

LoopbackServer::LoopbackServer(const std::string& certFile, const std::string& keyFile)
    : mode_(Mode::Answer),
      server_([this](HttpTestServer::Connection& c, const HttpTestServer::Request& r) { answer(c, r); },
              certFile, keyFile) {}

bool LoopbackServer::waitFor(size_t count, std::chrono::milliseconds limit) {
    return server_.waitForRead(count, limit);
}

int LoopbackServer::closedPort() {
    return ClosedPort::take();
}

void LoopbackServer::answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r) {
    const std::string& target = r.target;
    auto startsWith = [&](const char* p) { return target.rfind(p, 0) == 0; };
    // Tested first, so NeverAnswer overrides every route below.
    if (mode_ == Mode::NeverAnswer || target == "/hang") {
        // Hold the connection open without a byte until the client gives up or the server stops.
        c.hold();
    } else if (startsWith("/page/")) {
        c.send(response(200, "OK", "page " + target.substr(6), "Content-Type: text/html\r\n"));
    } else if (startsWith("/status/")) {
        c.send(response(std::atoi(target.c_str() + 8), "Status", "status body"));
    } else if (startsWith("/bytes/")) {
        c.send(response(200, "OK", std::string(std::strtoull(target.c_str() + 7, nullptr, 10), 'x')));
    } else if (startsWith("/stream/")) {
        const size_t n = std::strtoull(target.c_str() + 8, nullptr, 10);
        // Without Content-Length the close marks the end of the body, so response() can't be used
        // here.
        if (!c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
        const std::string chunk(16384, 'y');
        for (size_t sent = 0; sent < n && !c.stopping();) {
            const size_t k = std::min(chunk.size(), n - sent);
            if (!c.send(chunk.substr(0, k))) break;
            sent += k;
            // Checked after each chunk, so a held stream stops up to one chunk past half: for n =
            // 3000000 it waits at 1507328 bytes (92 chunks). A body of 16384 bytes or less is
            // already out in full by then.
            while (sent >= n / 2 && streamsHeld_.load())
                if (!c.pause(2)) return;
        }
    } else if (startsWith("/redirect/")) {
        const int n = std::atoi(target.c_str() + 10);
        // /redirect/2 takes three 302s: to /redirect/1, /redirect/0, then /page/end. A target
        // without a number counts as 0.
        const std::string next = n <= 0 ? "/page/end" : "/redirect/" + std::to_string(n - 1);
        c.send(response(302, "Found", "", "Location: " + next + "\r\n"));
    } else if (target == "/to-ftp") {
        c.send(response(302, "Found", "", "Location: ftp://127.0.0.1/file\r\n"));
    } else {
        c.send(response(200, "OK", "ok", "Content-Type: text/plain\r\n"));
    }
}

/*
 * Picks one way to misbehave from the request path and plays it on the connection's own thread.
 * Returning from answer() ends the connection, so a short body becomes a truncated one simply by
 * returning. The long-running routes watch for the server stopping, because stop() waits for their
 * threads.
 */
#include "FaultServer.h"

namespace {

// Each entry in `fields` brings its own CRLF, since the next header follows directly.
std::string head(const std::string& status, const std::string& fields) {
    return "HTTP/1.1 " + status + "\r\n" + fields + "Connection: close\r\n\r\n";
}

}  // namespace

FaultServer::FaultServer()
    : server_([this](HttpTestServer::Connection& c, const HttpTestServer::Request& r) { answer(c, r); }) {}

FaultServer::FaultServer(const std::string& chainFile, const std::string& keyFile)
    : server_([this](HttpTestServer::Connection& c, const HttpTestServer::Request& r) { answer(c, r); },
              chainFile, keyFile) {}

void FaultServer::answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r) {
    std::string path = r.target;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!everyPath_.empty()) path = everyPath_;
    }
    const std::string chunk(64 * 1024, 'x');
    if (path == "/ok") {
        c.send(head("200 OK", "Content-Length: 4\r\n") + "fine");
    } else if (path == "/garbage") {
        std::string junk;
        // The multiplier is odd, so all 256 byte values occur before the pattern repeats; it
        // begins 7, 138, 13, which cannot be read as a status line.
        for (int i = 0; i < 4096; ++i) junk += char((i * 131 + 7) & 0xFF);
        c.send(junk);
    } else if (path == "/big-length" || path == "/big-stream") {
        // The length equals the loop's full output, 16384 chunks of 65536 bytes. Without it, only
        // the close marks the end of the body.
        const std::string fields = path == "/big-length" ? "Content-Length: 1073741824\r\n" : "";
        if (c.send(head("200 OK", fields)))
            for (int i = 0; i < 16384 && !c.stopping() && c.send(chunk); ++i) {
            }
    } else if (path == "/truncated") {
        c.send(head("200 OK", "Content-Length: 1000\r\n") + "0123456789");
    } else if (path == "/drip") {
        // The whole body would take about 100 seconds, so a client's total time limit is tested
        // although data keeps arriving.
        if (c.send(head("200 OK", "Content-Length: 100\r\n")))
            for (int i = 0; i < 100 && c.pause(1000) && c.send("d"); ++i) {
            }
    } else if (path == "/stall") {
        if (c.send(head("200 OK", "Content-Length: 100\r\n"))) c.pause(60000);
    } else if (path == "/reset") {
        // Sends nothing; the reset happens when serve() closes the socket after this returns.
        c.resetOnClose();
    } else if (path == "/to-file") {
        c.send(head("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n"));
    } else if (path == "/loop") {
        c.send(head("302 Found", "Location: /loop\r\nContent-Length: 0\r\n"));
    } else if (path == "/notpng") {
        const std::string body = "<html><body>not a picture</body></html>";
        c.send(head("200 OK",
                    "Content-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
               body);
    } else {
        c.send(head("404 Not Found", "Content-Length: 0\r\n"));
    }
}

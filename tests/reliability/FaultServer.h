#pragma once
// A misbehaving HTTP server on 127.0.0.1 (plain, or TLS with the given certificate chain and
// key), one thread per connection. Routes by request path:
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
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FaultServer {
  public:
    FaultServer();
    FaultServer(const std::string& chainFile, const std::string& keyFile);
    // Every request, whatever its path, is answered as `route` would be.
    void answerEveryPathAs(const std::string& route) {
        std::lock_guard<std::mutex> lock(mutex_);
        everyPath_ = route;
    }
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    std::string url(const std::string& path) const;
    int connections() const { return connections_.load(); }
    // Request paths in arrival order.
    std::vector<std::string> requests();
    void stop();

  private:
    void start();
    void serve(int fd);

    void* tls_ = nullptr;  // SSL_CTX*
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::string everyPath_;
    std::vector<std::thread> handlers_;
    std::vector<int> fds_;
};

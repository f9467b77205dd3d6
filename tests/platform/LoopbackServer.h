#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests: one thread, one connection at a
// time per handler thread, routes chosen by the request path.
//   /page/<name>           200, body "page <name>"
//   /status/<code>         that status, a short body
//   /bytes/<n>             200 with n bytes ('x'), announced in Content-Length
//   /stream/<n>            200 with n bytes and no Content-Length (connection close)
//   /hang                  reads the request and never answers
//   /redirect/<n>          302 to /redirect/<n-1>; /redirect/0 is /page/end
//   /to-ftp                302 to an ftp:// address
//   anything else          404
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// With a certificate and key (PEM files) it speaks HTTPS instead.
class LoopbackServer {
  public:
    LoopbackServer();
    LoopbackServer(const std::string& certFile, const std::string& keyFile);
    ~LoopbackServer();

    int port() const { return port_; }
    std::string url(const std::string& path) const;  // http:// or https://127.0.0.1:port + path
    // Request targets (path and query) in arrival order.
    std::vector<std::string> requests();
    void stop();

    // A port on 127.0.0.1 where nothing listens (bound once, then closed).
    static int closedPort();

  private:
    void start();
    void acceptLoop();
    void serve(int fd);

    void* tls_ = nullptr;  // SSL_CTX*
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::thread> handlers_;
    std::vector<int> openFds_;
};

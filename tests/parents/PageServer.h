#pragma once
// A small web server on 127.0.0.1 for the more-apps page tests: each path answers with HTML
// pages given by the test, one after the other on repeated requests (the last one stays), and
// every other path with 404. Requests are kept in arrival order.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PageServer {
  public:
    PageServer();
    ~PageServer();

    // Bodies for a path (without the query), served in turn.
    void route(const std::string& path, std::vector<std::string> pages);
    std::string url(const std::string& pathAndQuery) const;
    int port() const { return port_; }
    std::vector<std::string> requests();
    int count(const std::string& path);

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

  private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> routes_;
    std::map<std::string, size_t> served_;
    std::vector<std::string> requests_;
    std::thread thread_;
    std::vector<std::thread> handlers_;
};

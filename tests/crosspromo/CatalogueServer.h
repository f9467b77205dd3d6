#pragma once
// A small catalogue service on 127.0.0.1 for the promotion tests: it answers GET requests from
// a table of routes (status and body per path, optionally a list of statuses used one request
// at a time) and records the target of every request it reads, view reports included.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CatalogueServer {
  public:
    CatalogueServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 32);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~CatalogueServer() { stop(); }

    void stop() {
        if (stopping_.exchange(true)) return;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // `path` answers `status` with `body` (every request).
    void route(const std::string& path, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mu_);
        routes_[path] = {status, body};
    }
    // The next requests of `path` answer these statuses in turn (with an empty body), then the
    // route's own answer.
    void failFirst(const std::string& path, int times, int status = 500) {
        std::lock_guard<std::mutex> lock(mu_);
        for (int i = 0; i < times; ++i) pending_[path].push_back(status);
    }

    std::vector<std::string> targets() {
        std::lock_guard<std::mutex> lock(mu_);
        return targets_;
    }
    int count(const std::string& path) {
        int n = 0;
        for (const std::string& t : targets()) n += t == path;
        return n;
    }
    // Real time: the HTTP worker is a real thread.
    bool waitFor(const std::string& path, int times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, limit, [&] {
            int n = 0;
            for (const std::string& t : targets_) n += t == path;
            return n >= times;
        });
    }

  private:
    struct Answer {
        int status = 404;
        std::string body;
    };

    void run() {
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[4096];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (req.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 10) <= 0) continue;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            std::string target;
            const size_t sp1 = req.find(' ');
            const size_t sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
            if (sp2 != std::string::npos) target = req.substr(sp1 + 1, sp2 - sp1 - 1);
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(mu_);
                auto it = routes_.find(target);
                if (it != routes_.end()) answer = it->second;
                auto pend = pending_.find(target);
                if (pend != pending_.end() && !pend->second.empty()) {
                    answer = {pend->second.front(), ""};
                    pend->second.pop_front();
                }
            }
            const std::string head =
                "HTTP/1.1 " + std::to_string(answer.status) + (answer.status < 300 ? " OK" : " Error") +
                "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
            const std::string reply = head + answer.body;
            size_t sent = 0;
            while (sent < reply.size()) {
                const ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(c);
            // Recorded once answered, so a test that saw the target also finds the answer sent.
            {
                std::lock_guard<std::mutex> lock(mu_);
                targets_.push_back(target);
            }
            cv_.notify_all();
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::map<std::string, Answer> routes_;
    std::map<std::string, std::deque<int>> pending_;
    std::vector<std::string> targets_;
};

#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of the content-service reports. It records
// the request target of every GET it reads. Modes: answer 200 at once, or accept and then never
// answer (the connection stays open until stop()), to show the caller does not wait on it.
// refusedPort() gives a port on which nothing listens, for "connection refused".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
  public:
    enum class Mode { Answer, NeverAnswer };

    explicit LoopbackServer(Mode mode = Mode::Answer) : mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackServer() { stop(); }

    void stop() {
        if (stopping_.exchange(true)) return;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) ::close(c);
        held_.clear();
        ::close(fd_);
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    std::vector<std::string> targets() {
        std::lock_guard<std::mutex> lock(mu_);
        return targets_;
    }

    // Waits (real time, the HTTP worker is a real thread) until `count` requests were read.
    bool waitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, limit, [&] { return targets_.size() >= count; });
    }

    // A port with no listener behind it.
    static int refusedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

  private:
    void run() {
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[2048];
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (req.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            // "GET <target> HTTP/1.1"
            std::string target;
            size_t sp1 = req.find(' ');
            size_t sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
            if (sp2 != std::string::npos) target = req.substr(sp1 + 1, sp2 - sp1 - 1);
            {
                std::lock_guard<std::mutex> lock(mu_);
                targets_.push_back(target);
            }
            cv_.notify_all();
            if (mode_ == Mode::Answer) {
                static const char kReply[] =
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: "
                    "close\r\n\r\nok";
                ::send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
                ::close(c);
            } else {
                held_.push_back(c);
            }
        }
    }

    Mode mode_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<int> held_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> targets_;
};

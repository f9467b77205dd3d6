/*
 * Answers HTTP requests on a loopback port with pages set by the caller. One thread accepts
 * connections and hands each to its own handler thread, which reads a request head, picks a page
 * and sends it. The routes, serving counts and request log are shared between these threads and
 * the caller under one mutex. Destruction waits for the accept thread and then for the handlers.
 */
#include "PageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
int listenOn(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

void sendAll(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE could end the process.
        const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += size_t(n);
    }
}
}  // namespace

PageServer::PageServer() {
    listenFd_ = listenOn(&port_);
    ::listen(listenFd_, 16);
    thread_ = std::thread([this] { acceptLoop(); });
}

PageServer::~PageServer() {
    stopping_ = true;
    // The accept thread is joined first: after that nothing adds to handlers_, so the loop below
    // can walk it without the lock.
    thread_.join();
    for (std::thread& t : handlers_) t.join();
    ::close(listenFd_);
}

int PageServer::closedPort() {
    int port = 0;
    const int fd = listenOn(&port);
    ::close(fd);
    return port;
}

void PageServer::route(const std::string& path, std::vector<std::string> pages) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(pages);
    // Setting a path again starts over from its first page.
    served_[path] = 0;
}

std::string PageServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

std::vector<std::string> PageServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int PageServer::count(const std::string& path) {
    int n = 0;
    // requests() takes the mutex itself, so calling this with mutex_ held would deadlock.
    for (const std::string& r : requests()) n += r.substr(0, r.find('?')) == path;
    return n;
}

void PageServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stopping_ when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        // A browser may open a connection ahead and send nothing on it; each one gets its own
        // thread so such a connection holds up no other.
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void PageServer::serve(int fd) {
    // One request per connection; the answer closes it.
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, size_t(n));
    }
    const size_t sp1 = head.find(' ');
    const size_t sp2 = head.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    // "GET /a?b HTTP/1.1" has spaces at 3 and 8, giving target "/a?b" and path "/a".
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string path = target.substr(0, target.find('?'));
    std::string body;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(target);
        auto it = routes_.find(path);
        if (it != routes_.end() && !it->second.empty()) {
            size_t& i = served_[path];
            // With two pages, successive requests get indexes 0, 1, 1. The body is copied so that
            // sending needs no lock.
            body = it->second[std::min(i, it->second.size() - 1)];
            ++i;
            found = true;
        }
    }
    if (!found) body = "<html><body>not here</body></html>";
    sendAll(fd,
            std::string(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
}

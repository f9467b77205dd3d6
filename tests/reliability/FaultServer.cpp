/*
 * Answers each HTTP connection on its own thread with one response chosen by the request path,
 * some of them deliberately broken. The constructors set up TLS if asked and call start(), which
 * binds a loopback port and launches the accept loop. That loop hands every accepted descriptor to
 * serve(), which reads the request head, records the path, plays the route and closes. The mutex
 * guards the recorded paths, the descriptor list and the handler threads. stop() raises the atomic
 * stop flag, wakes blocked calls by shutting their sockets down and joins every thread, so it must
 * precede freeing the TLS context.
 */
#include "FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <chrono>
#include <cstring>

namespace {

// One connection as a byte stream, through TLS when ssl is set and directly on the socket
// otherwise. It owns neither handle; serve() releases both.
struct Link {
    int fd;
    SSL* ssl;
    bool send(const std::string& data) {
        size_t off = 0;
        // A single write may take only part of the data, so the rest is offered again until all is
        // out. A false result is how the long routes learn that the peer has left.
        while (off < data.size()) {
            const ssize_t n = ssl ? SSL_write(ssl, data.data() + off, int(data.size() - off))
                                  : ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += size_t(n);
        }
        return true;
    }
    // The request head, up to the blank line ("" when the peer gave up first).
    std::string readHead() {
        std::string head;
        char buf[1024];
        // The whole head is searched each time because the blank line may straddle two reads. The
        // size is tested before reading, so the result can reach 16383 + 1024 = 17407 bytes.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            const ssize_t n = ssl ? SSL_read(ssl, buf, sizeof buf) : ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return "";
            head.append(buf, size_t(n));
        }
        return head;
    }
};

std::string head(const std::string& status, const std::string& fields) {
    return "HTTP/1.1 " + status + "\r\n" + fields + "Connection: close\r\n\r\n";
}

}  // namespace

FaultServer::FaultServer() {
    start();
}

FaultServer::FaultServer(const std::string& chainFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // If either file fails to load, tls_ stays null, and the server then speaks plain HTTP and
    // url() says so.
    if (SSL_CTX_use_certificate_chain_file(ctx, chainFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
    tls_ = ctx;
    start();
}

FaultServer::~FaultServer() {
    stop();
    if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

// Must run after tls_ is set, since the handler threads read it without a lock. The port is left
// at 0 in the address, so the system picks a free one and getsockname() tells which.
void FaultServer::start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listenFd_, 64);
    acceptThread_ = std::thread([this] {
        // Writes to a peer that already left must not end the test process.
        sigset_t set;
        // Handler threads inherit this mask. It matters for SSL_write, which cannot be given
        // MSG_NOSIGNAL as the plain send is.
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        for (;;) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (stopping_) return;
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            // Tested again under the lock, so a connection accepted while stop() begins gets no
            // handler.
            if (stopping_) {
                ::close(fd);
                return;
            }
            ++connections_;
            fds_.push_back(fd);
            handlers_.emplace_back([this, fd] { serve(fd); });
        }
    });
}

void FaultServer::stop() {
    // The exchange lets only the first caller do the work, so an explicit stop() followed by the
    // destructor joins nothing twice.
    if (stopping_.exchange(true)) return;
    ::shutdown(listenFd_, SHUT_RDWR);
    // Once this thread has ended no handler can be added, so the list taken below is complete.
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> handlers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out and joined without the mutex, because serve() needs it to
        // finish.
        handlers.swap(handlers_);
    }
    for (auto& t : handlers) t.join();
}

std::string FaultServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> FaultServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FaultServer::serve(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            ::close(fd);
            return;
        }
    }
    Link link{fd, ssl};
    const std::string request = link.readHead();
    // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, which gives "/ok". An empty head has no
    // space and gives an empty path, which is neither recorded nor answered.
    const size_t a = request.find(' '), b = request.find(' ', a + 1);
    std::string path =
        a == std::string::npos || b == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
    if (!path.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The path is recorded as the peer sent it, before everyPath_ replaces it for choosing the
        // route.
        requests_.push_back(path);
        if (!everyPath_.empty()) path = everyPath_;
    }
    // Waits that end early when the server stops.
    auto pause = [&](int ms) {
        // Sleeps in slices of 20 ms, so a pause of 1000 ms is 50 slices and a stop is noticed
        // within about one of them.
        for (int waited = 0; waited < ms && !stopping_; waited += 20) ::usleep(20000);
        return !stopping_;
    };
    const std::string chunk(64 * 1024, 'x');
    bool reset = false;
    if (path == "/ok") {
        link.send(head("200 OK", "Content-Length: 4\r\n") + "fine");
    } else if (path == "/garbage") {
        std::string junk;
        // A fixed pattern, the same in every run: it starts 7, 138, 13, so it cannot be taken for
        // a status line.
        for (int i = 0; i < 4096; ++i) junk += char((i * 131 + 7) & 0xFF);
        link.send(junk);
    } else if (path == "/big-length" || path == "/big-stream") {
        const std::string fields = path == "/big-length" ? "Content-Length: 1073741824\r\n" : "";
        // 16384 chunks of 64 KiB are exactly the 1073741824 bytes announced by /big-length.
        if (link.send(head("200 OK", fields)))
            for (int i = 0; i < 16384 && !stopping_ && link.send(chunk); ++i) {
            }
    } else if (path == "/truncated") {
        link.send(head("200 OK", "Content-Length: 1000\r\n") + "0123456789");
    } else if (path == "/drip") {
        if (link.send(head("200 OK", "Content-Length: 100\r\n")))
            for (int i = 0; i < 100 && pause(1000) && link.send("d"); ++i) {
            }
    } else if (path == "/stall") {
        if (link.send(head("200 OK", "Content-Length: 100\r\n"))) pause(60000);
    } else if (path == "/reset") {
        reset = true;
    } else if (path == "/to-file") {
        link.send(head("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n"));
    } else if (path == "/loop") {
        link.send(head("302 Found", "Location: /loop\r\nContent-Length: 0\r\n"));
    } else if (path == "/notpng") {
        const std::string body = "<html><body>not a picture</body></html>";
        link.send(head("200 OK",
                       "Content-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
                  body);
    } else if (!path.empty()) {
        link.send(head("404 Not Found", "Content-Length: 0\r\n"));
    }
    if (reset) {
        // Closing with a zero linger time sends a reset instead of an orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (ssl) {
        SSL_shutdown(ssl);
    }
    // SSL_free leaves the descriptor open, as SSL_set_fd does not pass on its ownership, so it is
    // closed separately.
    if (ssl) SSL_free(ssl);
    // Closing and clearing the entry under one lock keeps stop() from shutting down a number the
    // system has already given to another socket.
    std::lock_guard<std::mutex> lock(mutex_);
    ::close(fd);
    for (int& f : fds_)
        if (f == fd) f = -1;
}

/*
 * Serves canned HTTP or HTTPS answers on a loopback port. Construction binds the port and starts
 * an accept thread, which gives each connection its own handler thread; the handler reads one
 * request head, records its target, answers by path and closes. The mutex guards the recorded
 * requests, the handler threads and the list of open descriptors, while an atomic flag tells the
 * threads to finish. Shutting down relies on a strict order: the accept thread ends first, then
 * the handlers are woken and joined.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>

namespace {

// One accepted connection, plain or TLS.
struct Conn {
    // A null ssl selects the plain socket calls in send and recv.
    int fd;
    SSL* ssl;
    ssize_t send(const char* data, size_t size) {
        if (ssl) return SSL_write(ssl, data, static_cast<int>(size));
        // MSG_NOSIGNAL covers plain sockets only; SSL_write has no such flag, which is why the
        // threads also block SIGPIPE.
        return ::send(fd, data, size, MSG_NOSIGNAL);
    }
    ssize_t recv(char* data, size_t size) {
        if (ssl) return SSL_read(ssl, data, static_cast<int>(size));
        return ::recv(fd, data, size, 0);
    }
};

// Loops because one send may take only part of the data. A failure ends it silently, as the client
// may simply have gone away.
void sendAll(Conn& c, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = c.send(data.data() + off, data.size() - off);
        if (n <= 0) return;
        off += static_cast<size_t>(n);
    }
}

// Each header line in extra must bring its own CRLF, because the blank line that ends the head
// follows it directly.
std::string response(int code, const std::string& reason, const std::string& body,
                     const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra +
           "\r\n" + body;
}

// Port 0 lets the kernel choose a free port, and getsockname then reads back which one. The socket
// is bound but not yet listening, and the caller must close it. Gives -1 when the bind fails,
// leaving *port untouched.
int bindLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

LoopbackServer::LoopbackServer() {
    start();
}

LoopbackServer::LoopbackServer(const std::string& certFile, const std::string& keyFile) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
    // Set before start(), since the handler threads read tls_ without a lock.
    tls_ = ctx;
    start();
}

void LoopbackServer::start() {
    // The port is known and the socket listening before the thread starts, so url() can be used as
    // soon as the constructor returns; early clients wait in the backlog.
    listenFd_ = bindLoopback(&port_);
    ::listen(listenFd_, 64);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stop();
    // Freed only after stop() has joined the handlers, which create their sessions from this
    // context.
    if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

void LoopbackServer::stop() {
    // The exchange lets only the first call do the work, so calling stop() before the destructor
    // is fine.
    if (stopping_.exchange(true)) return;
    ::shutdown(listenFd_, SHUT_RDWR);
    // The shutdown above wakes the blocked accept. Joining before closing keeps the descriptor
    // number from being reused while the thread may still accept on it, and no handler can be
    // added afterwards.
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> handlers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only shuts the sockets down, to wake blocked reads and writes; each handler closes its
        // own.
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        handlers.swap(handlers_);
    }
    // Joined without the lock, because a finishing handler takes it to remove its descriptor and
    // would otherwise deadlock with this loop.
    for (auto& t : handlers) t.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int LoopbackServer::closedPort() {
    int port = 0;
    const int fd = bindLoopback(&port);
    ::close(fd);
    return port;
}

namespace {
// The server's threads write to sockets the client may have closed: no SIGPIPE for them (and
// none blocked for the rest of the process, so the client side is tested as it runs).
void blockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
}  // namespace

void LoopbackServer::acceptLoop() {
    blockSigpipe();
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Tells an ordered stop from a real error. An interrupted call or a connection dropped
            // before it was accepted is retried; other errors end the loop.
            if (stopping_) return;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        handlers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackServer::serve(int fd) {
    blockSigpipe();
    Conn conn{fd, nullptr};
    if (tls_) {
        conn.ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
        SSL_set_fd(conn.ssl, fd);
        if (SSL_accept(conn.ssl) != 1) {
            // The client refused our certificate: nothing was requested.
            SSL_free(conn.ssl);
            std::lock_guard<std::mutex> lock(mutex_);
            openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
            ::close(fd);
            return;
        }
    }
    std::string request;
    char buf[4096];
    // Reads up to the blank line that ends the head; no route needs a body. If the client closes
    // early, whatever arrived is still parsed.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = conn.recv(buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    std::string target;
    // The target lies between the first two spaces: in "GET /page/a HTTP/1.1" they are at 3 and
    // 11, giving the 7 characters "/page/a". Without two spaces it stays empty, is not recorded
    // and gets the 404.
    const size_t sp1 = request.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
    if (sp2 != std::string::npos) target = request.substr(sp1 + 1, sp2 - sp1 - 1);
    if (!target.empty()) {
        // Recorded before the answer is sent, so a client that has its response will find its
        // target in requests().
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(target);
    }
    auto startsWith = [&](const char* p) { return target.rfind(p, 0) == 0; };
    if (startsWith("/page/")) {
        sendAll(conn, response(200, "OK", "page " + target.substr(6), "Content-Type: text/html\r\n"));
    } else if (startsWith("/status/")) {
        const int code = std::atoi(target.c_str() + 8);
        sendAll(conn, response(code, "Status", "status body"));
    } else if (startsWith("/bytes/")) {
        sendAll(conn, response(200, "OK", std::string(std::strtoull(target.c_str() + 7, nullptr, 10), 'x')));
    } else if (startsWith("/stream/")) {
        const size_t n = std::strtoull(target.c_str() + 8, nullptr, 10);
        sendAll(conn, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        std::string chunk(16384, 'y');
        // Sends in pieces so that a stop is noticed between them: 20000 bytes go out as 16384 and
        // then 3616, if each send takes its whole piece.
        for (size_t sent = 0; sent < n && !stopping_;) {
            const size_t k = std::min(chunk.size(), n - sent);
            const ssize_t w = conn.send(chunk.data(), k);
            if (w <= 0) break;
            sent += static_cast<size_t>(w);
        }
    } else if (target == "/hang") {
        // Hold the connection open without a byte until the client gives up or the server stops.
        pollfd p{fd, POLLIN, 0};
        // The 50 ms timeout lets the loop recheck stopping_. Incoming bytes are discarded, so
        // reading the raw socket does for TLS too; only a close or an error matters.
        while (!stopping_) {
            if (::poll(&p, 1, 50) > 0) {
                if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
            }
        }
    } else if (startsWith("/redirect/")) {
        const int n = std::atoi(target.c_str() + 10);
        // Counts down one hop at a time: /redirect/2 leads to /redirect/1, /redirect/0 and then
        // /page/end, three redirects in all.
        const std::string next = n <= 0 ? "/page/end" : "/redirect/" + std::to_string(n - 1);
        sendAll(conn, response(302, "Found", "", "Location: " + next + "\r\n"));
    } else if (target == "/to-ftp") {
        sendAll(conn, response(302, "Found", "", "Location: ftp://127.0.0.1/file\r\n"));
    } else {
        sendAll(conn, response(404, "Not Found", "no such page"));
    }
    if (conn.ssl) {
        // Sends the TLS close notice, which lets a client tell the end of a body without
        // Content-Length from a cut connection.
        SSL_shutdown(conn.ssl);
        SSL_free(conn.ssl);
    }
    // Removal and close happen under one lock, so stop() never shuts down a number that has
    // already been closed and reused.
    std::lock_guard<std::mutex> lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

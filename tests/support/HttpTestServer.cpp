/*
 * Runs a loopback HTTP server, plain or TLS, with one thread accepting and one more per
 * connection. Each connection gets a slot, where serve() records the target once the head is read,
 * calls the handler, closes the socket and then records the request as handled. mutex_ guards the
 * slots, the open descriptors and the thread list, and changed_ wakes tests waiting on the slots.
 * stop() ends the accept thread first, then wakes and joins the connection threads.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>

namespace {

// The server's threads write to sockets the client may have closed: no SIGPIPE for them (and
// none blocked for the rest of the process, so the client side is tested as it runs).
void blockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // Plain sends pass MSG_NOSIGNAL, but SSL_write has no such flag, so the signal is blocked per
    // thread.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A request head larger than this is no request of ours.
constexpr size_t kMaxHead = 65536;

}  // namespace

// One write may take only part of the bytes, hence the loop. False means the connection is no
// longer usable, which handlers use to end their own loops.
bool HttpTestServer::Connection::send(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n =
            ssl_ ? SSL_write(static_cast<SSL*>(ssl_), bytes.data() + off, int(bytes.size() - off))
                 : ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

// Sleeps in steps of 20 ms so that stop() is noticed soon; the time is rounded up, so 50 ms
// becomes three steps, 60 ms.
bool HttpTestServer::Connection::pause(int milliseconds) {
    for (int waited = 0; waited < milliseconds && !stopping(); waited += 20) ::usleep(20000);
    return !stopping();
}

void HttpTestServer::Connection::hold() {
    // Marked now because the connection stays open; a test waiting for it would otherwise wait
    // until the client leaves. The later call in serve() then does nothing.
    server_.markHandled(*this);
    char buf[4096];
    pollfd p{fd_, POLLIN, 0};
    while (!stopping()) {
        // The short poll lets the loop see stop(). Bytes that arrive are thrown away; an end or
        // error from the peer ends the hold.
        if (::poll(&p, 1, 50) > 0 && ::recv(fd_, buf, sizeof buf, 0) <= 0) break;
    }
}

bool HttpTestServer::Connection::stopping() const {
    return server_.stopping_.load();
}

HttpTestServer::HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    start();
}

HttpTestServer::HttpTestServer(Handler handler, const std::string& chainFile, const std::string& keyFile)
    : handler_(std::move(handler)) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(ctx, chainFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
    // Set before start(), since the connection threads read it to choose between TLS and plain.
    tls_ = ctx;
    start();
}

HttpTestServer::~HttpTestServer() {
    // Joins the connection threads before the context they create their sessions from is freed.
    stop();
    if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

void HttpTestServer::start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port. It is read back, and the socket is listening,
    // before the constructor returns, so url() can be used at once.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listenFd_, 64);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void HttpTestServer::stop() {
    // Only the first call does the work, so the destructor may follow an explicit stop().
    if (stopping_.exchange(true)) return;
    ::shutdown(listenFd_, SHUT_RDWR);
    // The shutdown wakes a blocked accept. Joining before the close keeps the descriptor number
    // from being reused under that thread, and means no handler is added after the swap below.
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> handlers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Wakes threads blocked on their sockets but leaves the closing to serve(). They are
        // joined outside the lock because each needs it to finish.
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        handlers.swap(handlers_);
    }
    for (auto& t : handlers) t.join();
    changed_.notify_all();
}

std::string HttpTestServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// A slot is empty until its stage is reached. The result follows the order in which connections
// were accepted, even if a later one was read or handled sooner.
std::vector<std::string> HttpTestServer::filled(const std::vector<std::string>& slots) {
    std::vector<std::string> out;
    for (const std::string& s : slots)
        if (!s.empty()) out.push_back(s);
    return out;
}

std::vector<std::string> HttpTestServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return filled(readSlots_);
}

std::vector<std::string> HttpTestServer::handled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return filled(handledSlots_);
}

bool HttpTestServer::waitUntil(const std::function<bool(const std::vector<std::string>& read,
                                                        const std::vector<std::string>& handled)>& done,
                               std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // `done` runs with mutex_ held, so it must use the lists it is given; calling requests() or
    // handled() from it would deadlock.
    return changed_.wait_for(lock, limit, [&] { return done(filled(readSlots_), filled(handledSlots_)); });
}

void HttpTestServer::markHandled(Connection& c) {
    if (c.handled_ || c.target_.empty()) return;
    c.handled_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handledSlots_[c.slot_] = c.target_;
    }
    changed_.notify_all();
}

void HttpTestServer::acceptLoop() {
    blockSigpipe();
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // A connection accepted just as stop() begins is closed without getting a thread.
        if (stopping_) {
            ::close(fd);
            return;
        }
        ++connections_;
        openFds_.push_back(fd);
        // Both lists grow together, so one index serves a connection in each.
        const size_t slot = readSlots_.size();
        readSlots_.emplace_back();
        handledSlots_.emplace_back();
        handlers_.emplace_back([this, fd, slot] { serve(fd, slot); });
    }
}

void HttpTestServer::serve(int fd, size_t slot) {
    blockSigpipe();
    SSL* ssl = nullptr;
    bool talking = true;
    // The handshake runs on the connection's thread, so a slow client does not delay accepting
    // others.
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
        SSL_set_fd(ssl, fd);
        // A client that refuses the certificate requests nothing.
        talking = SSL_accept(ssl) == 1;
    }
    Connection conn(*this, fd, talking ? ssl : nullptr);
    conn.slot_ = slot;
    if (talking) {
        Request request;
        char buf[4096];
        // Reads up to the blank line only; a request body is not waited for.
        while (request.head.find("\r\n\r\n") == std::string::npos && request.head.size() < kMaxHead) {
            const ssize_t n = ssl ? SSL_read(ssl, buf, sizeof buf) : ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.head.append(buf, size_t(n));
        }
        // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, so the target is the 3 characters from
        // 4, "/ok".
        const size_t sp1 = request.head.find(' ');
        const size_t sp2 = sp1 == std::string::npos ? sp1 : request.head.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) request.target = request.head.substr(sp1 + 1, sp2 - sp1 - 1);
        if (!request.target.empty()) {
            conn.target_ = request.target;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Recorded before the handler runs, so a test can see a request whose answer is
                // still stalled.
                readSlots_[slot] = request.target;
            }
            changed_.notify_all();
            handler_(conn, request);
        }
    }
    if (conn.reset_) {
        // Closing with a zero linger time sends a reset instead of an orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (ssl && talking) {
        SSL_shutdown(ssl);
    }
    if (ssl) SSL_free(ssl);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Forgotten and closed under one lock, so stop() cannot shut down a number the system has
        // already given to another socket.
        openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
        ::close(fd);
    }
    // Counted once the answer is out and the connection closed: a test that saw it handled
    // also finds the whole answer sent.
    markHandled(conn);
}

#pragma once
// What every HTTP server of the tests shares: a listener on 127.0.0.1 (a port of its own), plain
// or TLS with a given certificate chain and key, one thread per connection so that a connection
// that sends nothing holds up no other, one request per connection, and the request targets in
// arrival order. What a request gets back is the handler's business (the route tables of
// LoopbackServer, FaultServer, CatalogueServer and PageServer).
//
// A request is "read" once its head has arrived and "handled" once the handler has answered it
// (or said it never will): tests that check what a client received wait for handled requests,
// tests that check what a client sent look at the read ones. Both lists keep the order in which
// the connections were accepted (the order the client opened them), whichever thread is first.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpTestServer {
  public:
    struct Request {
        std::string head;    // request line and header fields
        std::string target;  // path and query as sent
        std::string path() const { return target.substr(0, target.find('?')); }
    };

    // One accepted connection, as the handler sees it.
    class Connection {
      public:
        // Everything, or false once the peer or the server has gone.
        bool send(const std::string& bytes);
        // A pause that ends early when the server stops; false when it did.
        bool pause(int milliseconds);
        // Keeps the connection open without a byte until the peer leaves or the server stops.
        // The request counts as handled at once (no answer will come).
        void hold();
        // Close with a reset instead of an orderly end.
        void resetOnClose() { reset_ = true; }
        bool stopping() const;

      private:
        friend class HttpTestServer;
        Connection(HttpTestServer& server, int fd, void* ssl) : server_(server), fd_(fd), ssl_(ssl) {}
        HttpTestServer& server_;
        int fd_;
        void* ssl_;  // SSL*
        bool reset_ = false;
        bool handled_ = false;
        size_t slot_ = 0;  // the connection's place in arrival order
        std::string target_;
    };

    using Handler = std::function<void(Connection&, const Request&)>;

    explicit HttpTestServer(Handler handler);
    HttpTestServer(Handler handler, const std::string& chainFile, const std::string& keyFile);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    bool tls() const { return tls_ != nullptr; }
    // http:// or https://127.0.0.1:port + path
    std::string url(const std::string& path) const;

    std::vector<std::string> requests();  // read, in arrival order
    std::vector<std::string> handled();   // handled, in arrival order
    int connections() const { return connections_.load(); }

    // Real time: the clients are real threads. Whether `done(read, handled)` held within `limit`.
    bool waitUntil(const std::function<bool(const std::vector<std::string>& read,
                                            const std::vector<std::string>& handled)>& done,
                   std::chrono::milliseconds limit);
    // Whether `count` requests were read within `limit`.
    bool waitForRead(size_t count, std::chrono::milliseconds limit) {
        return waitUntil([count](const std::vector<std::string>& read,
                                 const std::vector<std::string>&) { return read.size() >= count; },
                         limit);
    }

    // Ends every connection and joins every thread; the handlers see stopping().
    void stop();

  private:
    void start();
    void acceptLoop();
    void serve(int fd, size_t slot);
    void markHandled(Connection& c);
    // The filled slots, in order (the caller holds the lock).
    static std::vector<std::string> filled(const std::vector<std::string>& slots);

    Handler handler_;
    void* tls_ = nullptr;  // SSL_CTX*
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // One slot per accepted connection: its target once read / once handled, "" until then
    // (and for good when nothing usable was asked).
    std::vector<std::string> readSlots_;
    std::vector<std::string> handledSlots_;
    std::vector<std::thread> handlers_;
    std::vector<int> openFds_;
};

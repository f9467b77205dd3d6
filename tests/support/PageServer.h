#pragma once
// A small web server on 127.0.0.1 for the more-apps page tests: each path answers with HTML
// pages given by the test, one after the other on repeated requests (the last one stays), and
// every other path with 404. Requests are kept in arrival order.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HttpTestServer.h"

class PageServer {
  public:
    PageServer();
    ~PageServer();

    // Bodies for a path (without the query), served in turn.
    void route(const std::string& path, std::vector<std::string> pages);
    std::string url(const std::string& pathAndQuery) const { return server_.url(pathAndQuery); }
    int port() const { return server_.port(); }
    std::vector<std::string> requests() { return server_.requests(); }
    int count(const std::string& path);

    // Requests for a path are read at once but answered only after releaseAnswers(): a test that
    // looks at a page while it loads must not race the loopback, which can answer before the
    // test's next frame on a busy machine.
    void holdAnswers(const std::string& path);
    void releaseAnswers();

    // A port on 127.0.0.1 where nothing listens (see ClosedPort).
    static int closedPort();

  private:
    void answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r);

    std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> routes_;
    std::map<std::string, size_t> served_;
    std::string held_;       // empty: nothing held
    HttpTestServer server_;  // last: its threads use the members above
};

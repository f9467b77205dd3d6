#pragma once
// A small catalogue service on 127.0.0.1 for the promotion tests: it answers GET requests from
// a table of routes (status and body per request target, optionally a list of statuses used one
// request at a time) and records the target of every request once it is answered, view reports
// included.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "HttpTestServer.h"

class CatalogueServer {
  public:
    CatalogueServer();

    void stop() { server_.stop(); }
    std::string base() const { return server_.url("/"); }

    // `path` answers `status` with `body` (every request).
    void route(const std::string& path, int status, const std::string& body);
    // The next requests of `path` answer these statuses in turn (with an empty body), then the
    // route's own answer.
    void failFirst(const std::string& path, int times, int status = 500);

    // Answered requests, in the order their answers went out.
    std::vector<std::string> targets() { return server_.handled(); }
    int count(const std::string& path);
    // Real time: the HTTP worker is a real thread.
    bool waitFor(const std::string& path, int times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(5));

  private:
    struct Answer {
        int status = 404;
        std::string body;
    };
    void answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r);

    std::mutex mutex_;
    std::map<std::string, Answer> routes_;
    std::map<std::string, std::deque<int>> pending_;
    HttpTestServer server_;  // last: its threads use the members above
};

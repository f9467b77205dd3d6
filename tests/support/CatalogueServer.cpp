/*
 * Answers each HTTP request from tables keyed by its target, while the test's thread may still be
 * changing them, so both sides take mutex_. Counting and waiting use the record of handled
 * requests that the underlying server keeps, not the tables.
 */
#include "CatalogueServer.h"

#include <algorithm>

CatalogueServer::CatalogueServer()
    : server_([this](HttpTestServer::Connection& c, const HttpTestServer::Request& r) { answer(c, r); }) {}

void CatalogueServer::route(const std::string& path, int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = {status, body};
}

void CatalogueServer::failFirst(const std::string& path, int times, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Appends behind statuses still queued: two failures on a path routed to 200 give 500, 500,
    // 200.
    for (int i = 0; i < times; ++i) pending_[path].push_back(status);
}

int CatalogueServer::count(const std::string& path) {
    const std::vector<std::string> all = targets();
    return int(std::count(all.begin(), all.end(), path));
}

bool CatalogueServer::waitFor(const std::string& path, int times, std::chrono::milliseconds limit) {
    return server_.waitUntil(
        [&](const std::vector<std::string>&, const std::vector<std::string>& handled) {
            return std::count(handled.begin(), handled.end(), path) >= times;
        },
        limit);
}

void CatalogueServer::answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r) {
    // A target with neither a route nor a queued status keeps the default 404.
    Answer answer;
    {
        // The lock ends before the send, so a slow client cannot hold up route() or other answers.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find(r.target);
        if (it != routes_.end()) answer = it->second;
        auto pend = pending_.find(r.target);
        if (pend != pending_.end() && !pend->second.empty()) {
            answer = {pend->second.front(), ""};
            pend->second.pop_front();
        }
    }
    c.send("HTTP/1.1 " + std::to_string(answer.status) + (answer.status < 300 ? " OK" : " Error") +
           "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
           answer.body);
}

/*
 * Serves each path's list of pages in turn, and 404 for a path without pages. The test's thread
 * changes routes and the held path while connection threads run answer(), so both sides take
 * mutex_.
 */
#include "PageServer.h"

#include <algorithm>

#include "ClosedPort.h"

PageServer::PageServer()
    : server_([this](HttpTestServer::Connection& c, const HttpTestServer::Request& r) { answer(c, r); }) {}

PageServer::~PageServer() {
    releaseAnswers();
}

void PageServer::holdAnswers(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = path;
}

void PageServer::releaseAnswers() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
}

int PageServer::closedPort() {
    return ClosedPort::take();
}

void PageServer::route(const std::string& path, std::vector<std::string> pages) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(pages);
    // Setting a path again starts its new list from the first page.
    served_[path] = 0;
}

int PageServer::count(const std::string& path) {
    int n = 0;
    // Counts requests as read, so held ones are included, whatever their query.
    for (const std::string& r : requests()) n += r.substr(0, r.find('?')) == path;
    return n;
}

void PageServer::answer(HttpTestServer::Connection& c, const HttpTestServer::Request& r) {
    const std::string path = r.path();
    const auto held = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return !held_.empty() && held_ == path;
    };
    // The lock is taken anew for each check and not kept during the pause, so releaseAnswers() can
    // get in.
    while (held())
        if (!c.pause(2)) return;
    std::string body;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find(path);
        if (it != routes_.end() && !it->second.empty()) {
            size_t& i = served_[path];
            // Two pages give indexes 0, 1, 1 and so on; the empty() check keeps size() - 1 from
            // wrapping.
            body = it->second[std::min(i, it->second.size() - 1)];
            ++i;
            found = true;
        }
    }
    if (!found) body = "<html><body>not here</body></html>";
    c.send(std::string(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
           "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
}

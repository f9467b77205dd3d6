/*
 * Starts HTTP GET requests on the shared worker thread and hands each response to its callback
 * through the main queue. A request copies the current limits and CA file, gathers the body in
 * memory as chunks arrive, and is turned into a response when the worker reports its end. A
 * generation number and an owner id tie requests to the time before or after a reset(), which
 * silences the older ones.
 */
#include "engine/platform/HttpClient.h"

#include <atomic>
#include <cctype>
#include <mutex>

#include "HttpWorker.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/SecretMask.h"

namespace eng {
namespace {

struct Config {
    std::mutex mutex;
    HttpLimits limits;
    std::string caFile;
};

Config& config() {
    static Config c;
    return c;
}

// Completions posted before a reset() must not run after it.
std::atomic<uint64_t> g_generation{0};
// Owner id of this client's transfers; a reset abandons them and takes a new one.
std::atomic<uint64_t> g_owner{0};

// Zero means no id has been taken yet. If two threads race here, the failed exchange loads the
// winner's id into o, so both return the same one.
uint64_t owner() {
    uint64_t o = g_owner.load();
    if (o == 0) {
        uint64_t fresh = HttpWorker::newOwner();
        if (g_owner.compare_exchange_strong(o, fresh)) return fresh;
    }
    return o;
}

// The prefix must be given in lower case, as only s is lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool HttpClient::isAllowedUrl(std::string_view url) {
    size_t hostStart = 0;
    if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    if (hostStart >= url.size()) return false;
    const char c = url[hostStart];
    if (c == '/' || c == '?' || c == '#') return false;
    // Control characters and spaces would be sent as they are (or split the request line).
    for (char ch : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

void HttpClient::get(std::string_view url, Completion done) {
    const std::string address(url);
    const std::string shown = SecretMask::url(address);
    const uint64_t generation = g_generation.load();
    // Shared by both outcomes, so a refused address also reports through the queue. The generation
    // is compared when the posted task runs: a request begun at 0 stays silent once reset() has
    // made it 1.
    auto deliver = [done, generation](HttpResponse response) {
        if (!done) return;
        MainQueue::post([done, generation, response = std::move(response)] {
            if (g_generation.load() == generation) done(response);
        });
    };
    if (!isAllowedUrl(address)) {
        Log::print("HttpClient: refused address %s (only http and https)", shown.c_str());
        HttpResponse r;
        r.error = "bad address";
        deliver(std::move(r));
        return;
    }
    EventStream::emit("http", Json{{"url", shown}});

    HttpTransfer transfer;
    transfer.url = address;
    {
        Config& c = config();
        // Copied under the lock, so later setter calls affect only requests started after them.
        std::lock_guard<std::mutex> lock(c.mutex);
        transfer.limits = c.limits;
        transfer.caFile = c.caFile;
    }
    transfer.maxBytes = transfer.limits.maxResponseBytes;
    transfer.owner = owner();
    // Shared because two separate callbacks need it: one appends, the other takes the result.
    auto body = std::make_shared<std::string>();
    transfer.onData = [body](const char* data, size_t size) {
        body->append(data, size);
        return true;
    };
    transfer.onDone = [body, deliver, shown](const HttpTransferResult& result) {
        // A cancelled request ends without calling done.
        if (result.cancelled) return;
        HttpResponse r;
        r.ok = result.ok();
        r.status = result.status;
        r.error = result.error;
        // The body of an error status is kept too (a web view shows error pages); a transfer
        // cut short keeps nothing.
        if (result.completed && !result.tooLarge) r.body = std::move(*body);
        if (!r.ok) Log::info("HttpClient: GET %s failed: %s", shown.c_str(), r.error.c_str());
        deliver(std::move(r));
    };
    HttpWorker::instance().submit(std::move(transfer));
}

void HttpClient::setLimits(const HttpLimits& limits) {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.limits = limits;
}

HttpLimits HttpClient::limits() {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.limits;
}

void HttpClient::setCaFile(std::string_view path) {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.caFile = std::string(path);
}

std::string HttpClient::caFile() {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.caFile;
}

// Counts queued transfers as well as running ones, for every user of the worker, not just this
// client.
int HttpClient::activeTransfers() {
    return HttpWorker::instance().active();
}

void HttpClient::reset() {
    g_generation.fetch_add(1);
    // Clearing the id makes the next get() take a new one, which this cancel cannot hit. The
    // worker carries out the cancel later on its own thread, so activeTransfers() may stay above
    // zero for a while.
    const uint64_t old = g_owner.exchange(0);
    if (old != 0) HttpWorker::instance().cancelOwner(old);
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.limits = HttpLimits();
    c.caFile.clear();
}

}  // namespace eng

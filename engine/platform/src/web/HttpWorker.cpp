// The browser's form of the transfer worker: every transfer is a fetch started on the main
// thread (the page's own network stack; no sockets exist in a browser). The callbacks run on the
// main thread, between frames; the size cap and the http/https rule are the desktop's. Calls from
// other threads only queue their request; the main thread's event loop carries it out.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "HttpWorker.h"

namespace eng {

struct HttpWorker::State {
    std::mutex mutex;  // guards the requests below: they may come from any thread
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, HttpTransfer>> queued;
    std::set<uint64_t> cancelRequests;
    std::set<uint64_t> cancelOwners;
    bool drainPosted = false;

    struct Running {
        HttpTransfer transfer;
        emscripten_fetch_t* fetch = nullptr;
        bool tooLarge = false;
    };
    std::map<uint64_t, Running> running;  // main thread only
    std::atomic<int>* active = nullptr;
};

namespace {

HttpWorker::State* g_state = nullptr;

bool schemeAllowed(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

uint64_t idOf(emscripten_fetch_t* f) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f->userData));
}

void end(HttpTransfer& t, const HttpTransferResult& r) {
    g_state->active->fetch_sub(1);
    if (t.onDone) t.onDone(r);
}

void finish(emscripten_fetch_t* f, bool loaded) {
    HttpWorker::State& s = *g_state;
    auto it = s.running.find(idOf(f));
    if (it == s.running.end()) return;
    HttpWorker::State::Running r = std::move(it->second);
    s.running.erase(it);
    HttpTransferResult result;
    result.status = f->status;
    result.tooLarge = r.tooLarge;
    const int64_t cap = r.transfer.maxBytes;
    if (loaded && cap > 0 && static_cast<int64_t>(f->numBytes) > cap) result.tooLarge = true;
    result.completed = loaded && !result.tooLarge;
    if (result.completed && r.transfer.onData && f->numBytes > 0 &&
        !r.transfer.onData(f->data, static_cast<size_t>(f->numBytes))) {
        result.sinkFailed = true;
    }
    if (result.tooLarge) {
        result.error = "too large";
    } else if (result.sinkFailed) {
        result.error = "cannot store the data";
    } else if (!loaded && f->status == 0) {
        // The browser tells no more than that: refused, unreachable, blocked by CORS or timed out.
        result.error = "cannot connect";
    } else if (result.status < 200 || result.status >= 300) {
        // An answer with an error status is a completed transfer, as on the desktop.
        result.completed = true;
        result.error = "status " + std::to_string(result.status);
    }
    emscripten_fetch_close(f);
    end(r.transfer, result);
}

void onProgress(emscripten_fetch_t* f) {
    // The cap holds on the bytes as they arrive; the server's length may be missing or false.
    auto it = g_state->running.find(idOf(f));
    if (it == g_state->running.end()) return;
    const int64_t cap = it->second.transfer.maxBytes;
    const int64_t seen = static_cast<int64_t>(f->dataOffset + f->numBytes);
    if (cap > 0 && (seen > cap || static_cast<int64_t>(f->totalBytes) > cap)) {
        it->second.tooLarge = true;
        finish(f, false);
    }
}

void start(uint64_t id, HttpTransfer transfer) {
    if (!schemeAllowed(transfer.url)) {
        HttpTransferResult r;
        r.error = "protocol not allowed";
        end(transfer, r);
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(transfer.limits.totalTimeout * 1000);
    attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    attr.onsuccess = [](emscripten_fetch_t* f) { finish(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { finish(f, false); };
    attr.onprogress = onProgress;
    const std::string url = transfer.url;
    HttpWorker::State::Running& r = g_state->running[id];
    r.transfer = std::move(transfer);
    r.fetch = emscripten_fetch(&attr, url.c_str());
}

void cancelRunning(uint64_t id, std::vector<HttpTransfer>& out) {
    auto it = g_state->running.find(id);
    if (it == g_state->running.end()) return;
    emscripten_fetch_close(it->second.fetch);
    out.push_back(std::move(it->second.transfer));
    g_state->running.erase(it);
}

// Main thread: carries out what was asked since the last drain.
void drain(void* = nullptr) {
    HttpWorker::State& s = *g_state;
    std::vector<std::pair<uint64_t, HttpTransfer>> fresh;
    std::set<uint64_t> cancels, owners;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        fresh.swap(s.queued);
        cancels.swap(s.cancelRequests);
        owners.swap(s.cancelOwners);
        s.drainPosted = false;
    }
    std::vector<HttpTransfer> cancelled;
    for (auto& [id, r] : s.running) {
        if (owners.count(r.transfer.owner)) cancels.insert(id);
    }
    for (uint64_t id : cancels) cancelRunning(id, cancelled);
    for (auto& [id, transfer] : fresh) {
        if (cancels.count(id)) {
            cancelled.push_back(std::move(transfer));
        } else {
            start(id, std::move(transfer));
        }
    }
    HttpTransferResult r;
    r.cancelled = true;
    for (auto& t : cancelled) end(t, r);
}

void drainVoid() {
    drain();
}

// Called with the mutex held.
void postDrain() {
    if (g_state->drainPosted) return;
    g_state->drainPosted = true;
    // Never inside the caller's stack: a callback may submit the next transfer.
    if (emscripten_is_main_runtime_thread()) {
        emscripten_async_call(drain, nullptr, 0);
    } else {
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, drainVoid);
    }
}

}  // namespace

namespace {
std::atomic<HttpWorker*> g_started{nullptr};
}

HttpWorker& HttpWorker::instance() {
    static HttpWorker* worker = [] {
        auto* made = new HttpWorker();
        g_started.store(made);
        return made;
    }();
    return *worker;
}

// The worker if something made it, else null: a caller at exit does not make one to cancel nothing.
HttpWorker* HttpWorker::started() {
    return g_started.load();
}

HttpWorker::HttpWorker() : state_(new State()) {
    state_->active = &active_;
    g_state = state_;
}

void HttpWorker::stopAtExit() {}

void HttpWorker::run() {}

uint64_t HttpWorker::submit(HttpTransfer transfer) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const uint64_t id = state_->nextId++;
    state_->queued.emplace_back(id, std::move(transfer));
    active_.fetch_add(1);
    postDrain();
    return id;
}

void HttpWorker::cancel(uint64_t id) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->cancelRequests.insert(id);
    postDrain();
}

void HttpWorker::cancelOwner(uint64_t owner) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Transfers still queued are matched right now, so a later submission of the same owner is
    // not caught by this cancel.
    for (auto& [id, transfer] : state_->queued) {
        if (transfer.owner == owner) state_->cancelRequests.insert(id);
    }
    state_->cancelOwners.insert(owner);
    postDrain();
}

uint64_t HttpWorker::newOwner() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace eng

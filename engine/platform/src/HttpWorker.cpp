#include "HttpWorker.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

namespace eng {

struct HttpWorker::State {
    std::mutex mutex;
    CURLM* multi = nullptr;
    uint64_t nextId = 1;
    std::vector<std::pair<uint64_t, HttpTransfer>> queued;
    std::set<uint64_t> cancelRequests;
    std::set<uint64_t> cancelOwners;
    std::thread thread;
    bool stopping = false;
    bool stopped = false;
    std::condition_variable stoppedSignal;

    struct Running {
        HttpTransfer transfer;
        CURL* easy = nullptr;
        int64_t received = 0;
        HttpTransferResult result;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };
    std::map<uint64_t, std::unique_ptr<Running>> running;  // worker thread only
};

namespace {

size_t writeCallback(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<HttpWorker::State::Running*>(user);
    const size_t n = size * count;
    r->received += static_cast<int64_t>(n);
    // The cap is counted here, on the bytes as they arrive: a server may send no length or a
    // false one.
    if (r->transfer.maxBytes > 0 && r->received > r->transfer.maxBytes) {
        r->result.tooLarge = true;
        return 0;
    }
    if (r->transfer.onData && !r->transfer.onData(data, n)) {
        r->result.sinkFailed = true;
        return 0;
    }
    return n;
}

std::string reason(CURLcode code, const HttpWorker::State::Running& r) {
    if (r.result.tooLarge) return "too large";
    if (r.result.sinkFailed) return "cannot store the data";
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "timeout";
        case CURLE_COULDNT_CONNECT:
            return "cannot connect";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "cannot resolve host";
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "protocol not allowed";
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "certificate not trusted";
        default:
            break;
    }
    return r.errorBuffer[0] ? std::string(r.errorBuffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

namespace {
std::atomic<HttpWorker*> g_started{nullptr};
}

HttpWorker& HttpWorker::instance() {
    // Never destroyed: the exit handler stops its thread, and the object stays for late callers.
    static HttpWorker* worker = [] {
        auto* made = new HttpWorker();
        g_started.store(made);
        return made;
    }();
    return *worker;
}

HttpWorker* HttpWorker::started() {
    return g_started.load();
}

HttpWorker::HttpWorker() : state_(new State()) {
    // libcurl's global set-up is not thread-safe: it runs once, here, before the worker exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    state_->multi = curl_multi_init();
    // Exit handlers and static destructors run in the reverse order of their registration. The
    // worker's handler is registered after curl_global_init (the TLS library's own handlers) and
    // after the log, the event stream and the main-thread queue exist, so at exit the worker
    // stops before any of what it uses is torn down.
    Log::lines();
    EventStream::time();
    MainQueue::pending();
    std::atexit(&HttpWorker::stopAtExit);
    state_->thread = std::thread([this] { run(); });
}

void HttpWorker::stopAtExit() {
    HttpWorker& w = instance();
    std::unique_lock<std::mutex> lock(w.state_->mutex);
    w.state_->stopping = true;
    curl_multi_wakeup(w.state_->multi);
    const bool stopped =
        w.state_->stoppedSignal.wait_for(lock, std::chrono::seconds(2), [&] { return w.state_->stopped; });
    lock.unlock();
    // Joined, so that the thread's own exit (the TLS library cleans up per thread) is over
    // before the library's global clean-up. A worker stuck past the wait is left alone.
    if (stopped && w.state_->thread.joinable()) {
        w.state_->thread.join();
    } else if (w.state_->thread.joinable()) {
        w.state_->thread.detach();
    }
}

uint64_t HttpWorker::submit(HttpTransfer transfer) {
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        id = state_->nextId++;
        state_->queued.emplace_back(id, std::move(transfer));
        active_.fetch_add(1);
    }
    curl_multi_wakeup(state_->multi);
    return id;
}

void HttpWorker::cancel(uint64_t id) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->cancelRequests.insert(id);
    }
    curl_multi_wakeup(state_->multi);
}

void HttpWorker::cancelOwner(uint64_t owner) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Transfers still queued are matched right now, so a later submission of the same owner
        // is not caught by this cancel.
        for (auto& [id, transfer] : state_->queued) {
            if (transfer.owner == owner) state_->cancelRequests.insert(id);
        }
        state_->cancelOwners.insert(owner);
    }
    curl_multi_wakeup(state_->multi);
}

uint64_t HttpWorker::newOwner() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

void HttpWorker::run() {
    // With CURLOPT_NOSIGNAL libcurl leaves SIGPIPE alone, and a TLS library writing to a socket
    // the server has closed raises it: blocked on this thread, it cannot end the game.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    State& s = *state_;
    for (;;) {
        std::vector<std::pair<uint64_t, HttpTransfer>> fresh;
        std::set<uint64_t> cancels;
        std::set<uint64_t> owners;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.stopping) {
                // The process is ending: every transfer ends as abandoned, so that its owner
                // cleans up (a download removes its temporary file), and nothing else runs.
                HttpTransferResult abandoned;
                abandoned.cancelled = true;
                for (auto& [id, transfer] : s.queued) {
                    if (transfer.onDone) transfer.onDone(abandoned);
                }
                s.queued.clear();
                for (auto& [id, run] : s.running) {
                    curl_multi_remove_handle(s.multi, run->easy);
                    curl_easy_cleanup(run->easy);
                    if (run->transfer.onDone) run->transfer.onDone(abandoned);
                }
                s.running.clear();
                s.stopped = true;
                s.stoppedSignal.notify_all();
                return;
            }
            fresh.swap(s.queued);
            cancels.swap(s.cancelRequests);
            owners.swap(s.cancelOwners);
        }
        // Running transfers of a cancelled owner were all submitted before the cancel.
        for (auto& [id, run] : s.running) {
            if (owners.count(run->transfer.owner)) cancels.insert(id);
        }
        for (auto& [id, transfer] : fresh) {
            if (cancels.count(id)) {
                HttpTransferResult r;
                r.cancelled = true;
                if (transfer.onDone) transfer.onDone(r);
                active_.fetch_sub(1);
                cancels.erase(id);
                continue;
            }
            auto run = std::make_unique<State::Running>();
            run->transfer = std::move(transfer);
            CURL* e = curl_easy_init();
            run->easy = e;
            const HttpLimits& l = run->transfer.limits;
            curl_easy_setopt(e, CURLOPT_URL, run->transfer.url.c_str());
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, l.maxRedirects);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.connectTimeout * 1000));
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(l.totalTimeout * 1000));
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, l.lowSpeedBytes);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, l.lowSpeedTime);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!run->transfer.caFile.empty())
                curl_easy_setopt(e, CURLOPT_CAINFO, run->transfer.caFile.c_str());
            if (run->transfer.maxBytes > 0) {
                curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(run->transfer.maxBytes));
            }
            curl_easy_setopt(e, CURLOPT_USERAGENT, "KipraBendera/1.0");
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeCallback);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, run.get());
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, run->errorBuffer);
            curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
            curl_multi_add_handle(s.multi, e);
            s.running.emplace(id, std::move(run));
        }
        for (uint64_t id : cancels) {
            auto it = s.running.find(id);
            if (it == s.running.end()) continue;
            curl_multi_remove_handle(s.multi, it->second->easy);
            curl_easy_cleanup(it->second->easy);
            HttpTransferResult r;
            r.cancelled = true;
            if (it->second->transfer.onDone) it->second->transfer.onDone(r);
            s.running.erase(it);
            active_.fetch_sub(1);
        }

        int stillRunning = 0;
        curl_multi_perform(s.multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
            auto it = s.running.find(id);
            if (it == s.running.end()) continue;
            State::Running& r = *it->second;
            const CURLcode code = msg->data.result;
            curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &r.result.status);
            if (code == CURLE_FILESIZE_EXCEEDED) r.result.tooLarge = true;
            r.result.completed = code == CURLE_OK;
            if (!r.result.completed || r.result.tooLarge) {
                r.result.error = reason(code, r);
            } else if (r.result.status < 200 || r.result.status >= 300) {
                r.result.error = "status " + std::to_string(r.result.status);
            }
            curl_multi_remove_handle(s.multi, r.easy);
            curl_easy_cleanup(r.easy);
            r.easy = nullptr;
            if (r.transfer.onDone) r.transfer.onDone(r.result);
            s.running.erase(it);
            active_.fetch_sub(1);
        }
        curl_multi_poll(s.multi, nullptr, 0, 1000, nullptr);
    }
}

}  // namespace eng

#include "engine/platform/FileDownloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "HttpWorker.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Leftovers.h"
#include "engine/platform/SecretMask.h"
#include "engine/platform/WritableSync.h"

namespace eng {

// Transfers and queued deliveries hold this through a shared_ptr, so it outlives the downloader
// and they never touch the downloader itself.
struct FileDownloader::Shared {
    uint64_t owner = HttpWorker::newOwner();
    std::atomic<bool> alive{true};
    // Raised when a task is created, even one refused at once, and lowered in deliver() on the
    // main thread.
    std::atomic<int> running{0};
    // Callbacks are set and called on the main thread only.
    SuccessCallback onSuccess;
    ErrorCallback onError;
    ContentCheck contentCheck;  // copied into each task when it starts
};

namespace {

// Shared by all downloaders, so two tasks for the same target in one process get different
// temporary names.
std::atomic<unsigned> g_tempCounter{0};

const char* codeName(FileDownloader::ErrorCode code) {
    switch (code) {
        case FileDownloader::ErrorCode::None:
            return "none";
        case FileDownloader::ErrorCode::BadRequest:
            return "bad request";
        case FileDownloader::ErrorCode::Network:
            return "network";
        case FileDownloader::ErrorCode::HttpStatus:
            return "http status";
        case FileDownloader::ErrorCode::TooLarge:
            return "too large";
        case FileDownloader::ErrorCode::File:
            return "file";
        case FileDownloader::ErrorCode::Abandoned:
            return "abandoned";
        case FileDownloader::ErrorCode::Content:
            return "content refused";
    }
    return "?";
}

// The target must lie inside the writable folder: a task's file name may be formed from data a
// server sent (a unit name), and "../" in it must not reach anywhere else.
bool insideWritable(const std::string& target) {
    namespace fs = std::filesystem;
    // Normalising resolves ".." as text, without reading the disk: with root /data/app,
    // /data/app/../x becomes /data/x and is refused. The separator test also refuses /data/app2/x,
    // which merely starts with the same characters, and a path ending in '/' names no file.
    const std::string root = fs::path(Files::writablePath()).lexically_normal().string();
    const std::string normal = fs::path(target).lexically_normal().string();
    return normal.size() > root.size() && normal.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || normal[root.size()] == '/') && normal.back() != '/';
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write() may take fewer bytes than asked, so the loop advances by what was written. EINTR
        // means a signal came first and the call is simply repeated.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Main thread: delivers the end of a task unless its downloader is gone.
void deliver(const std::shared_ptr<FileDownloader::Shared>& shared, DownloadTask task,
             FileDownloader::ErrorCode code, std::string message) {
    MainQueue::post([shared, task = std::move(task), code, message = std::move(message)] {
        // Tested when the job runs, not when it is posted, because the downloader may be destroyed
        // in between.
        if (!shared->alive.load()) return;
        // Lowered before the callbacks, so runningTasks() called inside one no longer counts this
        // task.
        shared->running.fetch_sub(1);
        const bool ok = code == FileDownloader::ErrorCode::None;
        Json fields{{"id", task.identifier}, {"result", ok ? "success" : "error"}};
        if (!ok) fields["error"] = message;
        EventStream::emit("download", fields);
        // Called through copies: a callback may destroy its downloader or set new callbacks (the
        // catalogue starts its picture downloads in the slot that just finished).
        if (ok) {
            if (FileDownloader::SuccessCallback cb = shared->onSuccess) cb(task);
        } else if (FileDownloader::ErrorCallback cb = shared->onError) {
            cb(task, code, message);
        }
    });
}

}  // namespace

FileDownloader::FileDownloader() : shared_(std::make_shared<Shared>()) {}

FileDownloader::~FileDownloader() {
    shared_->alive.store(false);
    // Without a worker no transfer of this downloader was ever submitted (a refused address).
    if (HttpWorker* worker = HttpWorker::started()) worker->cancelOwner(shared_->owner);
}

void FileDownloader::setOnSuccess(SuccessCallback callback) {
    shared_->onSuccess = std::move(callback);
}
void FileDownloader::setOnError(ErrorCallback callback) {
    shared_->onError = std::move(callback);
}
void FileDownloader::setContentCheck(ContentCheck check) {
    shared_->contentCheck = std::move(check);
}
int FileDownloader::runningTasks() const {
    return shared_->running.load();
}

void FileDownloader::createDownloadFileTask(std::string_view url, std::string_view storagePath,
                                            std::string_view identifier) {
    DownloadTask task{std::string(identifier), std::string(url), std::string(storagePath)};
    const std::string shown = SecretMask::url(task.url);
    // Comes before the checks because each refusal below also ends in deliver(), which lowers the
    // count again. Refusals therefore reach the error callback later, from the queue, not inside
    // this call.
    shared_->running.fetch_add(1);

    if (!HttpClient::isAllowedUrl(task.url)) {
        Log::print("FileDownloader: refused address %s (only http and https)", shown.c_str());
        deliver(shared_, std::move(task), ErrorCode::BadRequest, "bad address");
        return;
    }
    if (!insideWritable(task.storagePath)) {
        Log::print("FileDownloader: refused target %s (outside the writable folder)",
                   task.storagePath.c_str());
        deliver(shared_, std::move(task), ErrorCode::File, "bad target");
        return;
    }
    EventStream::emit("download", Json{{"id", task.identifier}, {"url", shown}});

    const std::string dir = Files::directoryOf(task.storagePath);
    // The file name is whatever follows the directory prefix; the pieces are joined again below
    // without adding a separator.
    const std::string name = task.storagePath.substr(dir.size());
    // Temporary files of this target left by a process killed mid-download; those of live
    // processes (another copy of the game on the same folder, or this one) are still being written.
    Leftovers::removeOfEndedProcesses(dir, "." + name + ".part-");
    // Beside the target (one file system for the rename), hidden, and unique per task.
    const std::string temp =
        Leftovers::ownName(dir + "." + name + ".part-") + "-" + std::to_string(g_tempCounter.fetch_add(1));
    int fd = -1;
    if (Files::createDirectories(dir))
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::print("FileDownloader: cannot create %s: %s", temp.c_str(), std::strerror(errno));
        deliver(shared_, std::move(task), ErrorCode::File, "cannot create file");
        return;
    }

    HttpTransfer transfer;
    transfer.url = task.url;
    transfer.limits = HttpClient::limits();
    transfer.caFile = HttpClient::caFile();
    transfer.maxBytes = transfer.limits.maxDownloadBytes;
    transfer.owner = shared_->owner;
    // The descriptor is captured by value and belongs to the transfer from here on: onDone closes
    // it.
    transfer.onData = [fd](const char* data, size_t size) { return writeAll(fd, data, size); };
    auto shared = shared_;
    // Everything is captured by copy, since this function has returned by the time it runs. A
    // content check set later applies only to later tasks.
    transfer.onDone = [fd, temp, task, shown, shared,
                       check = shared_->contentCheck](const HttpTransferResult& result) {
        bool ok = result.ok();
        // fsync stands first so that it runs whatever the transfer's result. A failed flush turns
        // a good transfer into a failure, and the rename below never exposes data that was not
        // flushed.
        ok = (::fsync(fd) == 0) && ok;
        ::close(fd);
        // A cancelled transfer removes its temporary file and reports nothing.
        if (result.cancelled) {
            ::unlink(temp.c_str());
            return;
        }
        ErrorCode code = ErrorCode::None;
        std::string message;
        if (!ok) {
            // The specific causes are tested first. A completed transfer with status 404 becomes
            // HttpStatus, one with 200 reaches the flush case, and one that never completed counts
            // as Network.
            if (result.tooLarge) {
                code = ErrorCode::TooLarge;
            } else if (result.sinkFailed) {
                code = ErrorCode::File;
            } else if (result.completed && (result.status < 200 || result.status >= 300)) {
                code = ErrorCode::HttpStatus;
            } else if (result.completed) {
                code = ErrorCode::File;  // the data arrived but could not be flushed
            } else {
                code = ErrorCode::Network;
            }
            message = result.error.empty() ? codeName(code) : result.error;
            ::unlink(temp.c_str());
        } else if (check && !check(temp)) {
            code = ErrorCode::Content;
            message = codeName(code);
            ::unlink(temp.c_str());
        } else if (::rename(temp.c_str(), task.storagePath.c_str()) != 0) {
            code = ErrorCode::File;
            message = std::string("cannot rename: ") + std::strerror(errno);
            ::unlink(temp.c_str());
        } else {
            WritableSync::afterWrite();
        }
        if (code != ErrorCode::None) {
            Log::info("FileDownloader: %s (%s) failed: %s", task.identifier.c_str(), shown.c_str(),
                      message.c_str());
        }
        deliver(shared, task, code, message);
    };
    HttpWorker::instance().submit(std::move(transfer));
}

}  // namespace eng

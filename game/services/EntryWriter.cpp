/*
 * Moves file writing onto one worker thread fed through a ring of slots. The extracting thread
 * fills the slot at head_ + count_, the worker empties the one at head_, and both sides wait on
 * the same condition variable. A streamed file travels as Begin, Data and End slots that share one
 * open stream in run, so these must arrive in that order; a Files slot carries complete files
 * instead. The first failure sets failed_, empties the ring and ends the worker, which also wakes
 * any waiting caller.
 */
#include "services/EntryWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// 65536 bytes, the size of eight full chunks.
constexpr size_t kOutBuffer = 1 << 16;

int createFd(const std::string& target) {
    struct stat st {};
    // lstat looks at the link itself, not at what it points to. Anything else, such as a folder,
    // is left in place and the open below fails on it.
    if (::lstat(target.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlink(target.c_str());
    return ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// The stream uses the caller's buffer until it is closed, so the buffer must outlive it.
std::FILE* create(const std::string& target, std::vector<char>& buffer) {
    const int fd = createFd(target);
    if (fd < 0) return nullptr;
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        return nullptr;
    }
    // Pictures are tens of kilobytes: one write per picture instead of one per chunk.
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    return out;
}

bool writeWhole(const EntryWriter::File& file) {
    const int fd = createFd(file.target);
    if (fd < 0) return false;
    const char* at = file.data.data();
    size_t left = file.data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        // A signal may interrupt the call before anything is written; that is a retry, not a
        // failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        // write may take only part of the data: if 3000 of 5000 bytes went out, the next round
        // offers the remaining 2000.
        at += n;
        left -= size_t(n);
    }
    // Some write errors are reported only on close, so its result counts as well.
    return ::close(fd) == 0;
}

}  // namespace

// thread_ is the last member declared, so the mutex, ring and flags already exist when run starts
// using them.
EntryWriter::EntryWriter() : thread_([this] { run(); }) {}

EntryWriter::~EntryWriter() {
    finish();
}

bool EntryWriter::push(Kind kind, const std::string* target, const char* data, size_t size, int entry) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!waitForSlot(lock, 0)) return false;
    Slot& slot = ring_[(head_ + count_) % kSlots];
    slot.kind = kind;
    if (target) slot.target = *target;
    slot.entry = entry;
    slot.size = size;
    // The bytes are copied into the slot, so the caller may reuse its buffer as soon as push
    // returns.
    if (size) std::memcpy(slot.data.data(), data, size);
    ++count_;
    changed_.notify_all();
    return true;
}

bool EntryWriter::waitForSlot(std::unique_lock<std::mutex>& lock, size_t bytes) {
    changed_.wait(lock, [&] {
        // With 5 MB queued a batch of 4 MB waits, as 9 exceeds the limit of 8; a batch of 10 MB is
        // taken once queued_ is 0. Failure ends the wait too, or the caller would hang on a worker
        // that has gone.
        return failed_ || (count_ < kSlots && (queued_ == 0 || queued_ + bytes <= kMaxQueued));
    });
    return !failed_ && !stopped_;
}

bool EntryWriter::writeFiles(std::vector<File>&& files) {
    size_t bytes = 0;
    for (const File& f : files) bytes += f.data.size();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!waitForSlot(lock, bytes)) return false;
    Slot& slot = ring_[(head_ + count_) % kSlots];
    slot.kind = Kind::Files;
    slot.files = std::move(files);
    queued_ += bytes;
    ++count_;
    changed_.notify_all();
    return true;
}

bool EntryWriter::waitForBacklog(size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || queued_ <= bytes; });
    return !failed_;
}

bool EntryWriter::begin(const std::string& target, int entry) {
    return push(Kind::Begin, &target, nullptr, 0, entry);
}

bool EntryWriter::write(const char* data, size_t size) {
    // A larger piece would overrun the slot's fixed array.
    if (size > kChunk) return false;
    return push(Kind::Data, nullptr, data, size);
}

bool EntryWriter::end() {
    return push(Kind::End, nullptr, nullptr, 0);
}

bool EntryWriter::finish() {
    // After the join the thread is no longer joinable, so a second call, such as the destructor's,
    // just returns the result.
    if (thread_.joinable()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return count_ < kSlots || failed_; });
            if (!failed_) {
                // Stop queues behind everything handed over before, so the worker reaches it last.
                ring_[(head_ + count_) % kSlots].kind = Kind::Stop;
                ++count_;
            }
            stopped_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_;
}

int EntryWriter::failedEntry() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failedEntry_;
}

void EntryWriter::run() {
    std::vector<char> buffer(kOutBuffer);
    std::FILE* out = nullptr;
    bool ok = true;  // the file being written so far
    int entry = 0;   // and its number
    for (;;) {
        Slot* slot;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return count_ > 0 || (stopped_ && failed_); });
            if (count_ == 0) break;
            slot = &ring_[head_];
        }
        // The slot stays ours until it is released below: the extraction only fills free ones.
        bool stop = false;
        switch (slot->kind) {
            case Kind::Begin:
                entry = slot->entry;
                out = create(slot->target, buffer);
                ok = out != nullptr;
                break;
            case Kind::Data:
                // After a failed open or write the rest of the file is skipped.
                if (out && ok && std::fwrite(slot->data.data(), 1, slot->size, out) != slot->size) ok = false;
                break;
            case Kind::End:
                if (out && std::fclose(out) != 0) ok = false;
                out = nullptr;
                break;
            case Kind::Files:
                for (const File& f : slot->files) {
                    entry = f.entry;
                    if (!writeWhole(f)) {
                        ok = false;
                        break;
                    }
                    // Bytes are given back file by file, so waitForBacklog can return in the
                    // middle of a batch.
                    std::lock_guard<std::mutex> lock(mutex_);
                    queued_ -= f.data.size();
                    changed_.notify_all();
                }
                slot->files.clear();
                break;
            case Kind::Stop:
                stop = true;
                break;
        }
        // The slot is released only after the disk work, which ran without the lock so that the
        // caller could go on filling other slots.
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % kSlots;
        --count_;
        if (!ok && !failed_) {
            failed_ = true;
            failedEntry_ = entry;
            // Nothing more is written; what was queued is dropped.
            count_ = 0;
            queued_ = 0;
        }
        changed_.notify_all();
        if (stop || failed_) break;
    }
    // Still open only when the loop ended between Begin and End; it must be closed while buffer
    // exists.
    if (out) std::fclose(out);
}

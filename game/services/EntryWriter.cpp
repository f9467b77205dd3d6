#include "services/EntryWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kOutBuffer = 1 << 16;

std::FILE* create(const std::string& target, std::vector<char>& buffer) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlink(target.c_str());
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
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

}  // namespace

EntryWriter::EntryWriter() : thread_([this] { run(); }) {}

EntryWriter::~EntryWriter() {
    finish();
}

bool EntryWriter::push(Kind kind, const std::string* target, const char* data, size_t size, int entry) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return count_ < kSlots || failed_; });
    if (failed_ || stopped_) return false;
    Slot& slot = ring_[(head_ + count_) % kSlots];
    slot.kind = kind;
    if (target) slot.target = *target;
    slot.entry = entry;
    slot.size = size;
    if (size) std::memcpy(slot.data.data(), data, size);
    ++count_;
    changed_.notify_all();
    return true;
}

bool EntryWriter::begin(const std::string& target, int entry) {
    return push(Kind::Begin, &target, nullptr, 0, entry);
}

bool EntryWriter::write(const char* data, size_t size) {
    if (size > kChunk) return false;
    return push(Kind::Data, nullptr, data, size);
}

bool EntryWriter::end() {
    return push(Kind::End, nullptr, nullptr, 0);
}

bool EntryWriter::finish() {
    if (thread_.joinable()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return count_ < kSlots || failed_; });
            if (!failed_) {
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
                if (out && ok && std::fwrite(slot->data.data(), 1, slot->size, out) != slot->size) ok = false;
                break;
            case Kind::End:
                if (out && std::fclose(out) != 0) ok = false;
                out = nullptr;
                break;
            case Kind::Stop:
                stop = true;
                break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % kSlots;
        --count_;
        if (!ok && !failed_) {
            failed_ = true;
            failedEntry_ = entry;
            // Nothing more is written; what was queued is dropped.
            count_ = 0;
        }
        changed_.notify_all();
        if (stop || failed_) break;
    }
    if (out) std::fclose(out);
}

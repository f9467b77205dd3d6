#pragma once
// Writes extracted archive entries on a thread of its own, so that decrypting and inflating
// the next chunk overlaps with the system writing the last one. The extraction hands over
// files chunk by chunk through a small bounded ring (kSlots chunks of at most kChunk bytes), or
// whole files in batches (one handover, one wake-up and one write call per file instead of one
// per chunk); batches waiting in the ring hold at most kMaxQueued bytes between them (a single
// larger batch is still taken when the ring is empty), so memory stays bounded.
//
// Each file is replaced, never truncated or followed through a link: an old regular file or
// link at the target is unlinked and the file created anew without following a final link.
//
// One extracting thread calls begin/write/end/finish; failures of the writing thread show as a
// false from the next call and from finish(), and failedEntry() names the file that failed (the
// writer runs behind the extraction, which may have begun later files by then).
#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class EntryWriter {
  public:
    static constexpr size_t kChunk = 8192;
    static constexpr size_t kSlots = 8;
    static constexpr size_t kMaxQueued = 8u << 20;

    struct File {
        std::string target;
        int entry = 0;  // as for begin()
        std::string data;
    };

    EntryWriter();
    ~EntryWriter();  // finishes what was handed over
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // `entry` is the caller's number for the file (its place in the archive), kept for
    // failedEntry().
    bool begin(const std::string& target, int entry = 0);
    bool write(const char* data, size_t size);  // size <= kChunk
    bool end();
    // Hands over whole files, written in order after everything handed over before.
    bool writeFiles(std::vector<File>&& files);
    // Waits until at most `bytes` of the files handed over are still unwritten; false once the
    // writing failed. Keeps the extraction (and its progress counters) close behind the disk.
    bool waitForBacklog(size_t bytes);
    // Waits until every file handed over is written and closed; true when all of them were.
    bool finish();
    // The number given to begin() for the file whose writing failed; 0 while none has.
    int failedEntry();

  private:
    enum class Kind { Begin, Data, End, Files, Stop };
    struct Slot {
        Kind kind = Kind::Data;
        std::string target;
        int entry = 0;
        size_t size = 0;
        std::array<char, kChunk> data{};
        std::vector<File> files;
    };

    bool push(Kind kind, const std::string* target, const char* data, size_t size, int entry = 0);
    // Waits for a free slot (and room for `bytes` more queued bytes); false once failed.
    bool waitForSlot(std::unique_lock<std::mutex>& lock, size_t bytes);
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slot, kSlots> ring_;
    size_t head_ = 0, count_ = 0;
    size_t queued_ = 0;  // bytes of the handed-over files not yet written
    bool failed_ = false;
    int failedEntry_ = 0;
    bool stopped_ = false;
    std::thread thread_;
};

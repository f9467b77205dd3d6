/*
 * Lets a test make SQLite fail in its own process while working on real files. The constructor
 * registers a copy of the default layer with its own open; a file opened through it is a small
 * header followed by the default layer's file object, to which the static methods forward.
 * Failures are put in only at open and read, which look at the public fields on each call, so a
 * test may set them after construction. Connections opened through the layer must be closed before
 * the object goes, since their files point into it.
 */
#pragma once
// An SQLite file layer over the default one that fails chosen calls with an I/O error: the
// `failRead`-th read (counted from 1 over every file the layer opens; 0 fails none), or every
// open and read while `down` is set. Installed as the default layer for as long as the object
// lives, so the settings store uses it without knowing.
#include <sqlite3.h>

#include <cstring>

class FaultyVfs {
  public:
    FaultyVfs() {
        base_ = sqlite3_vfs_find(nullptr);
        std::memcpy(&vfs_, base_, sizeof vfs_);
        vfs_.zName = "kb-faulty";
        // SQLite allocates this many bytes per open file, so the size has to cover the header and
        // the default layer's object behind it.
        vfs_.szOsFile = int(sizeof(Wrapped)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyVfs::open;
        std::memcpy(&io_, &kNoIo, sizeof io_);
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the default layer again with 1 makes it the default once more, whatever else
        // is registered.
        sqlite3_vfs_register(base_, 1);
    }
    // SQLite holds the address of vfs_, and pAppData points back at this object, so a copy would
    // still lead to the original.
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    int reads = 0;     // reads seen so far
    int failRead = 0;  // the read that fails once
    bool down = false;

  private:
    struct Wrapped {
        sqlite3_file file;  // first, so SQLite's pointer is ours
        FaultyVfs* owner;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static constexpr sqlite3_io_methods kNoIo{};

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        auto* w = reinterpret_cast<Wrapped*>(file);
        // Null methods tell SQLite there is nothing to close when the open fails.
        w->file.pMethods = nullptr;
        if (self->down) return SQLITE_IOERR;
        w->owner = self;
        // Passes base_ rather than vfs, so the default layer sees its own pAppData and not the
        // pointer to this object.
        const int rc = self->base_->xOpen(self->base_, name, w->real(), flags, outFlags);
        if (rc != SQLITE_OK || !w->real()->pMethods) return rc;
        // The wrapper's methods copy the real ones, with the version they have.
        std::memcpy(&self->io_, w->real()->pMethods, sizeof self->io_);
        self->io_.xClose = &FaultyVfs::close;
        self->io_.xRead = &FaultyVfs::read;
        self->io_.xWrite = &FaultyVfs::write;
        self->io_.xTruncate = &FaultyVfs::truncate;
        self->io_.xSync = &FaultyVfs::sync;
        self->io_.xFileSize = &FaultyVfs::fileSize;
        self->io_.xLock = &FaultyVfs::lock;
        self->io_.xUnlock = &FaultyVfs::unlock;
        self->io_.xCheckReservedLock = &FaultyVfs::checkReserved;
        self->io_.xFileControl = &FaultyVfs::fileControl;
        self->io_.xSectorSize = &FaultyVfs::sectorSize;
        self->io_.xDeviceCharacteristics = &FaultyVfs::device;
        // A copied method left in place would take the header for its own file object, so those of
        // versions 2 and 3 are replaced too, where the real table has them.
        if (self->io_.iVersion >= 2) {
            self->io_.xShmMap = &FaultyVfs::shmMap;
            self->io_.xShmLock = &FaultyVfs::shmLock;
            self->io_.xShmBarrier = &FaultyVfs::shmBarrier;
            self->io_.xShmUnmap = &FaultyVfs::shmUnmap;
        }
        if (self->io_.iVersion >= 3) {
            // Memory-mapped pages would bypass the reads counted here.
            self->io_.xFetch = &FaultyVfs::fetch;
            self->io_.xUnfetch = &FaultyVfs::unfetch;
        }
        w->file.pMethods = &self->io_;
        return SQLITE_OK;
    }
    static sqlite3_file* r(sqlite3_file* f) { return reinterpret_cast<Wrapped*>(f)->real(); }
    static FaultyVfs* o(sqlite3_file* f) { return reinterpret_cast<Wrapped*>(f)->owner; }

    static int close(sqlite3_file* f) { return r(f)->pMethods->xClose(r(f)); }
    static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        FaultyVfs* self = o(f);
        ++self->reads;
        // The count has already gone up, so with failRead = 3 reads 1 and 2 pass, the third fails
        // and the fourth passes again; 0 never matches. Reads refused by `down` count as well.
        if (self->down || self->reads == self->failRead) return SQLITE_IOERR_READ;
        return r(f)->pMethods->xRead(r(f), buf, n, at);
    }
    static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        return r(f)->pMethods->xWrite(r(f), buf, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) { return r(f)->pMethods->xTruncate(r(f), size); }
    static int sync(sqlite3_file* f, int flags) { return r(f)->pMethods->xSync(r(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return r(f)->pMethods->xFileSize(r(f), size); }
    static int lock(sqlite3_file* f, int level) { return r(f)->pMethods->xLock(r(f), level); }
    static int unlock(sqlite3_file* f, int level) { return r(f)->pMethods->xUnlock(r(f), level); }
    static int checkReserved(sqlite3_file* f, int* out) { return r(f)->pMethods->xCheckReservedLock(r(f), out); }
    static int fileControl(sqlite3_file* f, int op, void* arg) { return r(f)->pMethods->xFileControl(r(f), op, arg); }
    static int sectorSize(sqlite3_file* f) { return r(f)->pMethods->xSectorSize(r(f)); }
    static int device(sqlite3_file* f) { return r(f)->pMethods->xDeviceCharacteristics(r(f)); }
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return r(f)->pMethods->xShmMap(r(f), region, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return r(f)->pMethods->xShmLock(r(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { r(f)->pMethods->xShmBarrier(r(f)); }
    static int shmUnmap(sqlite3_file* f, int del) { return r(f)->pMethods->xShmUnmap(r(f), del); }
    // A null page with SQLITE_OK means no mapping is available, and SQLite falls back to xRead.
    static int fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    // Shared by the files opened through this object and refilled at each successful open.
    sqlite3_io_methods io_{};
};

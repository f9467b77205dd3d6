#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Leftovers.h"
#include "engine/platform/WritableSync.h"

namespace eng {
namespace {

constexpr const char* kFileName = "settings.sqlite";

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    std::string explicitPath;
    std::string openPath;
    bool triedOpen = false;
    // The values live in memory because the file could not be opened for a passing reason (a
    // full disk, an I/O error, a lock held elsewhere): the file is tried again at each write, at
    // a read now and then, and when the store closes; once it opens, the keys written or removed
    // in memory meanwhile go into it.
    bool retryFile = false;
    std::set<std::string> changed;
    std::chrono::steady_clock::time_point lastTry;
};

Store& store() {
    static Store s;
    return s;
}

void releaseHandles(Store& s) {
    sqlite3_finalize(s.select);
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.erase);
    s.select = s.upsert = s.erase = nullptr;
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

void closeStore(Store& s) {
    releaseHandles(s);
    s.openPath.clear();
    s.triedOpen = false;
    s.retryFile = false;
    s.changed.clear();
}

// What opening a store file came to. Only a file SQLite itself calls damaged is set aside;
// every other failure (full disk, an I/O error, a lock held elsewhere, no free descriptors, a
// path too long, a read-only folder) says nothing about the values in it, so the file stays
// exactly as it is. A sound database whose settings are not a table of this store's layout (a
// view, other columns, a trigger; or a folder or a link at the store's name) can be read but
// never written: it is Odd, and its values move into a fresh store.
enum class Outcome { Open, Damaged, Unavailable, Odd };

bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

struct Failure {
    Outcome outcome = Outcome::Unavailable;
    std::string reason;
};

void fail(Failure* f, sqlite3* db, int rc) {
    f->outcome = isDamageCode(rc) ? Outcome::Damaged : Outcome::Unavailable;
    f->reason = db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool exec(sqlite3* db, const char* sql, Failure* f) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(f, db, rc);
        return false;
    }
    return true;
}

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value);";

// A new store is built under a temporary name and renamed into place complete, so a process
// killed while creating it leaves no empty or half-made store behind (an empty store file is
// therefore always a damaged one). The temporary carries the process id: the next start removes
// those of processes that ended (Leftovers).
bool createFresh(const std::string& path, Failure* f) {
    const std::string temp = Leftovers::ownName(path + ".new-");
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) fail(f, db, rc);
    ok = ok && exec(db, "PRAGMA journal_mode=WAL;", f) && exec(db, "PRAGMA synchronous=FULL;", f) &&
         exec(db, kCreateTable, f);
    // Closing checkpoints the journal into the file, so the file alone is the whole store.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        ok = false;
        f->reason = "cannot close the new store";
    }
    if (ok) {
        const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) f->reason = std::strerror(errno);
    }
    if (!ok) {
        f->outcome = Outcome::Unavailable;
        for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    }
    return ok;
}

bool prepareStatements(sqlite3* db, Store& s, Failure* f) {
    const bool ok =
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1;", -1, &s.select, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                           -1, &s.upsert, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1;", -1, &s.erase, nullptr) == SQLITE_OK;
    if (!ok) fail(f, db, sqlite3_errcode(db));
    return ok;
}

// PRAGMA quick_check: "ok", or rows that describe the damage.
bool quickCheck(sqlite3* db, Failure* f) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    bool ok = false;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        const std::string verdict = text ? reinterpret_cast<const char*>(text) : "quick_check failed";
        ok = verdict == "ok";
        if (!ok) {
            // A page the check could not read (an I/O error, a descriptor or memory short) is
            // reported as a row too, with the error's code; that is no verdict on the file.
            const bool unread = verdict.find("error code=") != std::string::npos ||
                                verdict.find("failed to get page") != std::string::npos ||
                                verdict.find("Failed to read ptrmap") != std::string::npos;
            f->outcome = unread ? Outcome::Unavailable : Outcome::Damaged;
            f->reason = verdict;
        }
    } else {
        fail(f, db, rc);
    }
    sqlite3_finalize(check);
    return ok;
}

int countRows(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

// Whether "settings" is this store's table: a table of the two columns key (the primary key) and
// value, with no trigger on it. Anything else refuses some write sooner or later.
bool hasOurLayout(sqlite3* db, Failure* f) {
    const int tables = countRows(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings' AND type = 'table';");
    const int columns = countRows(
        db,
        "SELECT count(*) FROM pragma_table_info('settings') WHERE (name = 'key' AND pk = 1) OR "
        "(name = 'value' AND pk = 0 AND \"notnull\" = 0);");
    const int allColumns = countRows(db, "SELECT count(*) FROM pragma_table_info('settings');");
    const int triggers =
        countRows(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'settings';");
    if (tables < 0 || columns < 0 || allColumns < 0 || triggers < 0) {
        fail(f, db, sqlite3_errcode(db));
        return false;
    }
    if (tables == 1 && columns == 2 && allColumns == 2 && triggers == 0) return true;
    f->outcome = Outcome::Odd;
    f->reason = tables != 1 ? "its settings are not a table" : "its settings table is of another layout";
    return false;
}

// Opens `path` for reading and writing and checks that it is a sound database. On failure `f`
// says why and whether the file itself is damaged; nothing stays open.
bool openChecked(const std::string& path, Store& s, Failure* f, int busyMs = 2000) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        // SQLite would take an empty file for a new database; for us it is a store that lost
        // its content, so it is set aside like any other damaged one.
        f->outcome = Outcome::Damaged;
        f->reason = "empty file";
        return false;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        fail(f, db, rc);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, busyMs);
    // WAL with full sync: a commit is on disk when the call returns, and a process killed in the
    // middle of a write leaves the previous commit intact.
    const bool ok = exec(db, "PRAGMA journal_mode=WAL;", f) && exec(db, "PRAGMA synchronous=FULL;", f) &&
                    quickCheck(db, f) && exec(db, kCreateTable, f) && hasOurLayout(db, f) &&
                    prepareStatements(db, s, f);
    s.db = db;
    if (!ok) {
        releaseHandles(s);
        return false;
    }
    s.openPath = path;
    return true;
}

// A store for this run only, with the given rows (may be none).
bool openInMemory(Store& s, sqlite3_stmt* rows) {
    Failure f;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !exec(db, kCreateTable, &f) || !prepareStatements(db, s, &f)) {
        s.db = db;
        closeStore(s);
        return false;
    }
    s.db = db;
    while (rows && sqlite3_step(rows) == SQLITE_ROW) {
        sqlite3_reset(s.upsert);
        sqlite3_bind_value(s.upsert, 1, sqlite3_column_value(rows, 0));
        sqlite3_bind_value(s.upsert, 2, sqlite3_column_value(rows, 1));
        sqlite3_step(s.upsert);
        sqlite3_reset(s.upsert);
        sqlite3_clear_bindings(s.upsert);
    }
    return true;
}

// "file:" address of a path, for the immutable read below.
std::string fileUri(const std::string& path) {
    std::string out = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "?immutable=1";
}

// Copies the values of a store that cannot be opened for writing into a store for this run.
// Reads it as SQLite allows: read-only (needs its journal's index file or a folder to make one
// in), else as an unchanging file (a read-only folder; commits still in the journal are not
// seen). -1 when nothing could be read; the file is never written.
// `throughLink`: `path` is (or has journal files that are) a symbolic link; it is read only as
// an unchanging file, which follows the store's own link but opens no journal file, so nothing
// is written wherever the links point.
int openReadCopy(const std::string& path, Store& s, bool throughLink = false) {
    const std::string addresses[] = {path, fileUri(path)};
    for (const std::string& address : addresses) {
        const bool immutable = &address == &addresses[1];
        if (throughLink && !immutable) continue;
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READONLY | (throughLink ? 0 : SQLITE_OPEN_NOFOLLOW) |
                          (immutable ? SQLITE_OPEN_URI : 0);
        sqlite3_stmt* rows = nullptr;
        int count = -1;
        if (sqlite3_open_v2(address.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 500);
            sqlite3_stmt* counter = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM settings;", -1, &counter, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(counter) == SQLITE_ROW)
                count = sqlite3_column_int(counter, 0);
            sqlite3_finalize(counter);
            if (count >= 0 &&
                sqlite3_prepare_v2(db, "SELECT key, value FROM settings;", -1, &rows, nullptr) != SQLITE_OK)
                count = -1;
            if (count >= 0 && !openInMemory(s, rows)) count = -1;
        }
        sqlite3_finalize(rows);
        sqlite3_close_v2(db);
        if (count >= 0) return count;
    }
    return -1;
}

// Moves a damaged store (and its journal files, which must not be replayed onto the fresh one)
// out of the way. Nothing is ever deleted: when a file cannot be moved, the store is left as it
// is and false comes back with the reason.
bool setAside(const std::string& path, std::string* target, std::string* reason, const char* mark = ".bad-") {
    for (int n = 0;; ++n) {
        *target = path + mark + std::to_string(std::time(nullptr));
        if (n > 0) {
            *target += '-';
            *target += std::to_string(n);
        }
        struct stat st {};
        if (::lstat(target->c_str(), &st) != 0) break;
    }
    // The journal files first: a store moved without them would leave them to be replayed onto
    // the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path + suffix;
        struct stat st {};
        if (::lstat(side.c_str(), &st) != 0) continue;
        if (::rename(side.c_str(), (*target + suffix).c_str()) != 0) {
            *reason = std::strerror(errno);
            return false;
        }
    }
    if (::rename(path.c_str(), target->c_str()) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

// A store file, or one of its journal files, that is a symbolic link would take the writes
// wherever it points (another program's database, a file outside the data folder).
bool isLinked(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        if (::lstat((path + suffix).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

// Removes the temporaries that creating this store left in an ended process.
void removeCreationLeftovers(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Leftovers::removeOfEndedProcesses(folder, name + ".new-");
}

// The values of a store that cannot be opened for writing, kept for this run; the file stays.
Store* keepInMemory(Store& s, const std::string& path, const std::string& why) {
    const int count = openReadCopy(path, s);
    s.retryFile = s.db != nullptr;
    s.lastTry = std::chrono::steady_clock::now();
    if (count >= 0) {
        Log::print(
            "SettingsStore: cannot open %s for writing (%s); its %d values are kept in memory for this run "
            "and the file is left as it is",
            path.c_str(), why.c_str(), count);
        return &s;
    }
    Log::print(
        "SettingsStore: cannot open %s (%s); values are kept in memory for this run and the file is left "
        "as it is",
        path.c_str(), why.c_str());
    if (!openInMemory(s, nullptr)) return nullptr;
    s.retryFile = true;
    return &s;
}

// Copies every row of `from` into the open store `to`, in one transaction.
bool copyRows(sqlite3* from, Store& to) {
    sqlite3_stmt* rows = nullptr;
    bool ok = sqlite3_prepare_v2(from, "SELECT key, value FROM settings;", -1, &rows, nullptr) == SQLITE_OK &&
              sqlite3_exec(to.db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
        sqlite3_bind_value(to.upsert, 1, sqlite3_column_value(rows, 0));
        sqlite3_bind_value(to.upsert, 2, sqlite3_column_value(rows, 1));
        ok = sqlite3_step(to.upsert) == SQLITE_DONE;
        sqlite3_reset(to.upsert);
        sqlite3_clear_bindings(to.upsert);
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(rows);
    if (!sqlite3_get_autocommit(to.db))
        ok = sqlite3_exec(to.db, ok ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    return ok;
}

// A store that can be read but not written (its table of another layout, a view, a folder or a
// link at its name): its readable values move into a fresh store at its name, and the odd file
// is set aside beside it, never deleted. `linked`: the store or a journal file is a symbolic link.
Store* replaceOdd(Store& s, const std::string& path, const std::string& why, bool linked) {
    std::string aside, reason;
    if (!setAside(path, &aside, &reason, ".odd-")) {
        if (linked) {
            Log::print("SettingsStore: %s is a symbolic link and cannot be set aside (%s); values are kept in "
                       "memory for this run",
                       path.c_str(), reason.c_str());
            return openInMemory(s, nullptr) ? &s : nullptr;
        }
        return keepInMemory(s, path, why + ", and it cannot be set aside: " + reason);
    }
    struct stat st {};
    Store old;
    const int count = ::lstat(aside.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? -1 : openReadCopy(aside, old, linked);
    Failure f;
    if (!createFresh(path, &f) || !openChecked(path, s, &f) || (old.db && !copyRows(old.db, s))) {
        releaseHandles(s);
        Log::print("SettingsStore: %s (%s) was set aside as %s, but a fresh store cannot be made (%s); its "
                   "values are kept in memory for this run",
                   path.c_str(), why.c_str(), aside.c_str(), f.reason.c_str());
        if (old.db) {
            std::swap(s.db, old.db);
            std::swap(s.select, old.select);
            std::swap(s.upsert, old.upsert);
            std::swap(s.erase, old.erase);
        }
        releaseHandles(old);
        return s.db || openInMemory(s, nullptr) ? &s : nullptr;
    }
    releaseHandles(old);
    Log::print("SettingsStore: %s cannot be written (%s); set aside as %s and its %d values moved into a "
               "fresh store",
               path.c_str(), why.c_str(), aside.c_str(), count < 0 ? 0 : count);
    return &s;
}

Store* openAny(Store& s) {
    const std::string path = s.explicitPath.empty() ? Files::writablePath() + kFileName : s.explicitPath;
    // Writes through a link would go wherever it points; the link is set aside, not followed.
    if (isLinked(path)) return replaceOdd(s, path, "a symbolic link", true);
    removeCreationLeftovers(path);
    Failure f;
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return keepInMemory(s, path, std::strerror(errno));
    if (exists && !S_ISREG(st.st_mode)) return replaceOdd(s, path, "not a file", false);
    if (!exists && !createFresh(path, &f)) {
        Log::print("SettingsStore: cannot create %s (%s); values are kept in memory for this run",
                   path.c_str(), f.reason.c_str());
        if (!openInMemory(s, nullptr)) return nullptr;
        s.retryFile = true;
        s.lastTry = std::chrono::steady_clock::now();
        return &s;
    }
    // A verdict of damage is asked for three times: only one SQLite gives every time sets the
    // store aside (a passing fault in between shows as another outcome).
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (openChecked(path, s, &f)) return &s;
        if (f.outcome != Outcome::Damaged) break;
    }
    if (f.outcome == Outcome::Unavailable) return keepInMemory(s, path, f.reason);
    if (f.outcome == Outcome::Odd) return replaceOdd(s, path, f.reason, false);

    std::string aside, why;
    if (!setAside(path, &aside, &why)) {
        Log::print(
            "SettingsStore: damaged store %s (%s) cannot be set aside (%s); it is left as it is and values "
            "are kept in memory for this run",
            path.c_str(), f.reason.c_str(), why.c_str());
        return openInMemory(s, nullptr) ? &s : nullptr;
    }
    Log::print("SettingsStore: damaged store %s (%s) set aside as %s; starting with defaults", path.c_str(),
               f.reason.c_str(), aside.c_str());
    Failure again;
    if (createFresh(path, &again) && openChecked(path, s, &again)) return &s;
    Log::print("SettingsStore: cannot create %s (%s); values are kept in memory for this run", path.c_str(),
               again.reason.c_str());
    return openInMemory(s, nullptr) ? &s : nullptr;
}

Store* open() {
    Store& s = store();
    if (s.db) return &s;
    if (s.triedOpen) return nullptr;
    Store* opened = openAny(s);
    s.triedOpen = true;  // one attempt per run: a failure is said once, not on every read
    return opened;
}

// Tries the file again for a store kept in memory; when it opens, the keys changed in memory are
// written into it (in one transaction) and the file serves from then on. Quiet when it fails:
// the first line already said why the values are in memory.
void tryFileAgain(Store& s) {
    if (!s.retryFile) return;
    s.lastTry = std::chrono::steady_clock::now();
    const std::string path = s.explicitPath.empty() ? Files::writablePath() + kFileName : s.explicitPath;
    struct stat st {};
    if (isLinked(path)) return;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    Failure f;
    Store file;
    if ((!exists && !createFresh(path, &f)) || !openChecked(path, file, &f, 100)) return;
    bool ok = sqlite3_exec(file.db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (auto key = s.changed.begin(); ok && key != s.changed.end(); ++key) {
        sqlite3_bind_text(s.select, 1, key->data(), int(key->size()), SQLITE_TRANSIENT);
        sqlite3_stmt* write = nullptr;
        if (sqlite3_step(s.select) == SQLITE_ROW) {
            write = file.upsert;
            sqlite3_bind_value(write, 2, sqlite3_column_value(s.select, 0));
        } else {
            write = file.erase;
        }
        sqlite3_bind_text(write, 1, key->data(), int(key->size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
        sqlite3_clear_bindings(write);
        sqlite3_reset(s.select);
        sqlite3_clear_bindings(s.select);
    }
    ok = ok && sqlite3_exec(file.db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        if (!sqlite3_get_autocommit(file.db)) sqlite3_exec(file.db, "ROLLBACK;", nullptr, nullptr, nullptr);
        releaseHandles(file);
        return;
    }
    Log::print("SettingsStore: %s opens again; the %zu values changed in memory are written to it", path.c_str(),
               s.changed.size());
    releaseHandles(s);
    s.db = file.db;
    s.select = file.select;
    s.upsert = file.upsert;
    s.erase = file.erase;
    s.openPath = path;
    s.retryFile = false;
    s.changed.clear();
    WritableSync::afterWrite();
}

// Before a write, and at a read at most every few seconds, a store kept in memory tries its file.
Store* openForWrite() {
    Store* s = open();
    if (s) tryFileAgain(*s);
    return s;
}

Store* openForRead() {
    Store* s = open();
    if (s && s->retryFile && std::chrono::steady_clock::now() - s->lastTry > std::chrono::seconds(3))
        tryFileAgain(*s);
    return s;
}

// One stored value, copied out so that the read statement is reset at once (an active read
// statement would hold a WAL snapshot open and keep the journal from being checkpointed).
struct Value {
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

bool lookup(std::string_view key, Value* out) {
    Store* s = openForRead();
    if (!s) return false;
    sqlite3_reset(s->select);
    sqlite3_bind_text(s->select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s->select);
    bool found = false;
    if (rc == SQLITE_ROW) {
        found = true;
        out->type = sqlite3_column_type(s->select, 0);
        out->integer = sqlite3_column_int64(s->select, 0);
        out->real = sqlite3_column_double(s->select, 0);
        const unsigned char* t = sqlite3_column_text(s->select, 0);
        if (t)
            out->text.assign(reinterpret_cast<const char*>(t),
                             static_cast<size_t>(sqlite3_column_bytes(s->select, 0)));
    } else if (rc != SQLITE_DONE) {
        Log::print("SettingsStore: cannot read %.*s: %s", static_cast<int>(key.size()), key.data(),
                   sqlite3_errmsg(s->db));
    }
    sqlite3_reset(s->select);
    sqlite3_clear_bindings(s->select);
    return found;
}

template <typename Bind>
bool writeValue(std::string_view key, Bind bind) {
    Store* s = openForWrite();
    if (!s) return false;
    sqlite3_reset(s->upsert);
    sqlite3_bind_text(s->upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bind(s->upsert);
    const int rc = sqlite3_step(s->upsert);
    sqlite3_reset(s->upsert);
    sqlite3_clear_bindings(s->upsert);
    if (rc != SQLITE_DONE) {
        Log::print("SettingsStore: cannot write %.*s: %s", static_cast<int>(key.size()), key.data(),
                   sqlite3_errmsg(s->db));
        return false;
    }
    if (s->retryFile) s->changed.emplace(key);
    WritableSync::afterWrite();
    return true;
}

void report(std::string_view key, const Json& value) {
    EventStream::emit("setting", Json{{"store", "plain"}, {"key", std::string(key)}, {"value", value}});
}

}  // namespace

bool SettingsStore::getBool(std::string_view key, bool def) {
    Value v;
    if (!lookup(key, &v)) return def;
    switch (v.type) {
        case SQLITE_INTEGER:
            return v.integer != 0;
        case SQLITE_FLOAT:
            return v.real != 0.0;
        case SQLITE_TEXT:
            if (v.text == "true" || v.text == "1") return true;
            if (v.text == "false" || v.text == "0") return false;
            return def;
        default:
            return def;
    }
}

int SettingsStore::getInt(std::string_view key, int def) {
    Value v;
    if (!lookup(key, &v)) return def;
    switch (v.type) {
        case SQLITE_INTEGER:
            return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? static_cast<int>(v.integer) : def;
        case SQLITE_FLOAT:
            return std::isfinite(v.real) && std::fabs(v.real) < 2147483648.0 ? static_cast<int>(v.real) : def;
        case SQLITE_TEXT: {
            char* end = nullptr;
            errno = 0;
            const long long n = std::strtoll(v.text.c_str(), &end, 10);
            return (!v.text.empty() && *end == '\0' && errno == 0 && n >= INT32_MIN && n <= INT32_MAX)
                       ? static_cast<int>(n)
                       : def;
        }
        default:
            return def;
    }
}

float SettingsStore::getFloat(std::string_view key, float def) {
    Value v;
    if (!lookup(key, &v)) return def;
    switch (v.type) {
        case SQLITE_INTEGER:
            return static_cast<float>(v.integer);
        case SQLITE_FLOAT:
            return static_cast<float>(v.real);
        case SQLITE_TEXT: {
            char* end = nullptr;
            const float f = std::strtof(v.text.c_str(), &end);
            return (!v.text.empty() && *end == '\0') ? f : def;
        }
        default:
            return def;
    }
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) {
    Value v;
    if (!lookup(key, &v) || v.type == SQLITE_NULL) return std::string(def);
    return v.text;
}

bool SettingsStore::setBool(std::string_view key, bool value) {
    if (!writeValue(key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); })) return false;
    report(key, value);
    return true;
}

bool SettingsStore::setInt(std::string_view key, int value) {
    if (!writeValue(key, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 2, value); })) return false;
    report(key, value);
    return true;
}

bool SettingsStore::setFloat(std::string_view key, float value) {
    // A float widens to a double exactly, so the REAL column gives back the same float. SQLite
    // turns NaN into NULL, so NaN is kept as text.
    const bool ok = writeValue(key, [&](sqlite3_stmt* st) {
        if (std::isnan(value)) {
            sqlite3_bind_text(st, 2, "nan", 3, SQLITE_STATIC);
        } else {
            sqlite3_bind_double(st, 2, static_cast<double>(value));
        }
    });
    if (ok) report(key, static_cast<double>(value));
    return ok;
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
    if (!setStringUnreported(key, value)) return false;
    report(key, std::string(value));
    return true;
}

bool SettingsStore::setStringUnreported(std::string_view key, std::string_view value) {
    return writeValue(key, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

void SettingsStore::openEarly() {
    (void)open();
}

void SettingsStore::warmUp() {
    Store s;
    Failure f;
    if (sqlite3_open_v2(":memory:", &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        exec(s.db, "PRAGMA journal_mode=WAL;", &f) && exec(s.db, "PRAGMA synchronous=FULL;", &f) &&
        quickCheck(s.db, &f) && exec(s.db, kCreateTable, &f) && hasOurLayout(s.db, &f) &&
        prepareStatements(s.db, s, &f) && exec(s.db, "BEGIN IMMEDIATE;", &f)) {
        sqlite3_bind_text(s.upsert, 1, "k", -1, SQLITE_STATIC);
        sqlite3_bind_int(s.upsert, 2, 1);
        sqlite3_step(s.upsert);
        sqlite3_bind_text(s.select, 1, "k", -1, SQLITE_STATIC);
        sqlite3_step(s.select);
        sqlite3_bind_text(s.erase, 1, "k", -1, SQLITE_STATIC);
        sqlite3_step(s.erase);
        exec(s.db, "COMMIT;", &f);
    }
    releaseHandles(s);
}

bool SettingsStore::has(std::string_view key) {
    Value v;
    return lookup(key, &v);
}

void SettingsStore::remove(std::string_view key) {
    Store* s = openForWrite();
    if (!s) return;
    sqlite3_reset(s->erase);
    sqlite3_bind_text(s->erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s->erase) != SQLITE_DONE) {
        Log::print("SettingsStore: cannot remove %.*s: %s", static_cast<int>(key.size()), key.data(),
                   sqlite3_errmsg(s->db));
    } else {
        if (s->retryFile) s->changed.emplace(key);
        WritableSync::afterWrite();
    }
    sqlite3_reset(s->erase);
}

void SettingsStore::close() {
    Store& s = store();
    if (!s.changed.empty()) tryFileAgain(s);
    if (s.retryFile && !s.changed.empty())
        Log::print("SettingsStore: %zu values changed in this run could not be written to %s", s.changed.size(),
                   SettingsStore::filePath().c_str());
    closeStore(s);
}

void SettingsStore::setFilePath(std::string_view path) {
    Store& s = store();
    close();
    s.explicitPath = std::string(path);
}

std::string SettingsStore::filePath() {
    Store& s = store();
    if (!s.openPath.empty()) return s.openPath;
    return s.explicitPath.empty() ? Files::writablePath() + kFileName : s.explicitPath;
}

void SettingsStore::reset() {
    Store& s = store();
    close();
    s.explicitPath.clear();
}

}  // namespace eng

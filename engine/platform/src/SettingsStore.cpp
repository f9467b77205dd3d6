#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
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
};

Store& store() {
    static Store s;
    return s;
}

void closeStore(Store& s) {
    sqlite3_finalize(s.select);
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.erase);
    s.select = s.upsert = s.erase = nullptr;
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.openPath.clear();
    s.triedOpen = false;
}

bool exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error) *error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// A new store is built under a temporary name and renamed into place complete, so a process
// killed while creating it leaves no empty or half-made store behind (an empty store file is
// therefore always a damaged one).
bool createFresh(const std::string& path, std::string* error) {
    const std::string temp = path + ".new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK && exec(db, "PRAGMA journal_mode=WAL;", error) &&
              exec(db, "PRAGMA synchronous=FULL;", error) &&
              exec(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value);", error);
    if (rc != SQLITE_OK) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Closing checkpoints the journal into the file, so the file alone is the whole store.
    if (sqlite3_close(db) != SQLITE_OK) ok = false;
    if (ok) {
        const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) *error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        ::unlink((temp + "-wal").c_str());
        ::unlink((temp + "-shm").c_str());
    }
    return ok;
}

// Opens `path` as the store and checks that it is a sound database. On failure `error` says why
// and nothing stays open.
bool openChecked(const std::string& path, Store& s, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        // SQLite would take an empty file for a new database; for us it is a store that lost
        // its content, so it is set aside like any other damaged one.
        *error = "empty file";
        return false;
    }
    if (path != ":memory:" && ::access(path.c_str(), F_OK) != 0 && !createFresh(path, error)) return false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL with full sync: a commit is on disk when the call returns, and a process killed in the
    // middle of a write leaves the previous commit intact.
    bool ok = exec(db, "PRAGMA journal_mode=WAL;", error) && exec(db, "PRAGMA synchronous=FULL;", error);
    if (ok) {
        sqlite3_stmt* check = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK;
        if (ok) {
            ok = sqlite3_step(check) == SQLITE_ROW;
            const unsigned char* text = ok ? sqlite3_column_text(check, 0) : nullptr;
            ok = ok && text && std::string(reinterpret_cast<const char*>(text)) == "ok";
            if (!ok) *error = text ? reinterpret_cast<const char*>(text) : sqlite3_errmsg(db);
        } else {
            *error = sqlite3_errmsg(db);
        }
        sqlite3_finalize(check);
    }
    ok = ok && exec(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value);", error);
    if (ok) {
        ok = sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1;", -1, &s.select, nullptr) ==
                 SQLITE_OK &&
             sqlite3_prepare_v2(db,
                                "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                                -1, &s.upsert, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1;", -1, &s.erase, nullptr) ==
                 SQLITE_OK;
        if (!ok) *error = sqlite3_errmsg(db);
    }
    if (!ok) {
        s.db = db;
        closeStore(s);
        return false;
    }
    s.db = db;
    s.openPath = path;
    return true;
}

// Moves a damaged store (and its journal files, which must not be replayed onto the fresh one)
// out of the way.
std::string setAside(const std::string& path) {
    std::string target;
    for (int n = 0;; ++n) {
        target = path;
        target += ".bad-";
        target += std::to_string(std::time(nullptr));
        if (n > 0) {
            target += '-';
            target += std::to_string(n);
        }
        if (::access(target.c_str(), F_OK) != 0) break;
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        ::unlink(path.c_str());
        target.clear();
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (::access(side.c_str(), F_OK) != 0) continue;
        if (target.empty() || ::rename(side.c_str(), (target + suffix).c_str()) != 0) ::unlink(side.c_str());
    }
    return target;
}

Store* open() {
    Store& s = store();
    if (s.db) return &s;
    if (s.triedOpen) return nullptr;
    s.triedOpen = true;
    const std::string path = s.explicitPath.empty() ? Files::writablePath() + kFileName : s.explicitPath;
    std::string error;
    if (openChecked(path, s, &error)) return &s;
    const std::string aside = setAside(path);
    Log::print("SettingsStore: unreadable store %s (%s) set aside as %s; starting with defaults",
               path.c_str(), error.c_str(), aside.empty() ? "(removed)" : aside.c_str());
    std::string again;
    if (openChecked(path, s, &again)) return &s;
    // Nothing on disk works (read-only folder, full disk): keep the values for this run only.
    Log::print("SettingsStore: cannot create %s (%s); values are kept in memory only", path.c_str(),
               again.c_str());
    if (openChecked(":memory:", s, &again)) return &s;
    s.triedOpen = true;
    return nullptr;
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
    Store* s = open();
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
    Store* s = open();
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

void SettingsStore::setBool(std::string_view key, bool value) {
    if (writeValue(key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); }))
        report(key, value);
}

void SettingsStore::setInt(std::string_view key, int value) {
    if (writeValue(key, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 2, value); })) report(key, value);
}

void SettingsStore::setFloat(std::string_view key, float value) {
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
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    if (writeValue(key, [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        })) {
        report(key, std::string(value));
    }
}

void SettingsStore::setStringUnreported(std::string_view key, std::string_view value) {
    writeValue(key, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool SettingsStore::has(std::string_view key) {
    Value v;
    return lookup(key, &v);
}

void SettingsStore::remove(std::string_view key) {
    Store* s = open();
    if (!s) return;
    sqlite3_reset(s->erase);
    sqlite3_bind_text(s->erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s->erase) != SQLITE_DONE) {
        Log::print("SettingsStore: cannot remove %.*s: %s", static_cast<int>(key.size()), key.data(),
                   sqlite3_errmsg(s->db));
    } else {
        WritableSync::afterWrite();
    }
    sqlite3_reset(s->erase);
}

void SettingsStore::setFilePath(std::string_view path) {
    Store& s = store();
    closeStore(s);
    s.explicitPath = std::string(path);
}

std::string SettingsStore::filePath() {
    Store& s = store();
    if (!s.openPath.empty()) return s.openPath;
    return s.explicitPath.empty() ? Files::writablePath() + kFileName : s.explicitPath;
}

void SettingsStore::reset() {
    Store& s = store();
    closeStore(s);
    s.explicitPath.clear();
}

}  // namespace eng

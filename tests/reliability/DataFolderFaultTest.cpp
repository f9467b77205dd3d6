// Faults of the data folder against the settings store: only a store SQLite calls damaged is set
// aside; every other failure to open it leaves the file exactly as it was, so the high score is
// there again once the cause is gone. Each fault is applied to a child process (limits and user
// changes must not reach the test process), the store is seeded and checked by the parent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "FaultyVfs.h"
#include "TestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"

using eng::SettingsStore;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "HighTebakCepat";
constexpr int kScore = 70;

// What a child process saw when it opened the store: the high score it read and its first log
// line.
struct Seen {
    int score = -1;
    std::string log;
};

// Runs `fault` and then a store open of `path` in a child process.
Seen openInChild(const std::string& path, const std::function<void()>& fault) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        fault();
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        SettingsStore::reset();
        SettingsStore::setFilePath(path);
        const int score = SettingsStore::getInt(kKey, 0);
        std::string out = std::to_string(score) + "\n";
        if (!eng::Log::lines().empty()) out += eng::Log::lines()[0];
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string in;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) in.append(buf, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Seen seen;
    const size_t nl = in.find('\n');
    if (!WIFEXITED(status) || nl == std::string::npos) return seen;
    seen.score = std::stoi(in.substr(0, nl));
    seen.log = in.substr(nl + 1);
    return seen;
}

// The child gives up root, so that a folder without write permission really refuses writes.
void becomeNobody() {
    if (::geteuid() == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    }
}

// Leaves one free file descriptor: the limit just above the highest one open, every free one
// below it taken, then one given back.
void leaveOneDescriptor() {
    int highest = 2;
    for (const auto& e : fs::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(e.path().filename()));
    const rlimit r{rlim_t(highest) + 1, rlim_t(highest) + 1};
    ::setrlimit(RLIMIT_NOFILE, &r);
    int last = -1;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) last = fd;
    if (last >= 0) ::close(last);
}

// No file may grow: what a full disk does to the journal files SQLite makes when it opens a
// store.
void noRoomToGrow() {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &r);
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A store with a high score, closed (its journal checkpointed into the file).
void seedStore(const std::string& path, int score) {
    SettingsStore::setFilePath(path);
    SettingsStore::setInt(kKey, score);
    SettingsStore::reset();
}

int scoreAt(const std::string& path) {
    SettingsStore::setFilePath(path);
    const int score = SettingsStore::getInt(kKey, 0);
    SettingsStore::reset();
    return score;
}

int setAsideCount(const std::string& dir, const char* mark = ".bad-") {
    int n = 0;
    for (const auto& f : listDir(dir)) {
        const bool journal = f.size() > 4 && (f.compare(f.size() - 4, 4, "-wal") == 0 ||
                                              f.compare(f.size() - 4, 4, "-shm") == 0);
        n += f.find(mark) != std::string::npos && !journal;
    }
    return n;
}

class DataFolderFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        SettingsStore::reset();
        // The child may run as another user: it must reach the folder.
        ::chmod(dir.path().c_str(), 0755);
        folder = dir / "data/";
        fs::create_directories(folder);
        store = folder + "settings.sqlite";
    }
    void TearDown() override {
        ::chmod(folder.c_str(), 0755);
        SettingsStore::reset();
        eng::Files::reset();
        eng::Log::setEchoToStderr(true);
    }

    TempDir dir;
    std::string folder, store;
};

// Each fault that says nothing about the values: the file stays byte for byte, nothing is set
// aside, the message says the values are kept in memory (read from the file as it is), and once
// the fault is gone the score is read again.
TEST_F(DataFolderFaultTest, AStoreThatCannotBeOpenedForWritingIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void()> fault;  // in the child
        bool lockHeld;                // by this process, for longer than the child waits
        bool readOnlyFolder;
    };
    sqlite3* holder = nullptr;
    const Case cases[] = {
        {"lock held by another process", [] {}, true, false},
        {"one free file descriptor", leaveOneDescriptor, false, false},
        {"no room to grow a file", noRoomToGrow, false, false},
        {"read-only folder", becomeNobody, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& f : listDir(folder)) fs::remove(folder + f);
        seedStore(store, kScore);
        const std::string before = eng::Files::readByteString(store);
        ASSERT_FALSE(before.empty());
        if (c.lockHeld) {
            ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
            ASSERT_TRUE(exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"));
        }
        if (c.readOnlyFolder) ::chmod(folder.c_str(), 0555);

        const Seen seen = openInChild(store, c.fault);

        ::chmod(folder.c_str(), 0755);
        if (c.lockHeld) {
            exec(holder, "ROLLBACK;");
            sqlite3_close(holder);
        }
        // Read without writing anything, the values still serve this run.
        EXPECT_EQ(seen.score, kScore);
        EXPECT_NE(seen.log.find("kept in memory for this run and the file is left as it is"),
                  std::string::npos)
            << seen.log;
        EXPECT_EQ(seen.log.find("set aside"), std::string::npos) << seen.log;
        EXPECT_TRUE(eng::Files::readByteString(store) == before) << "the store file changed";
        EXPECT_EQ(setAsideCount(folder), 0);
        EXPECT_EQ(scoreAt(store), kScore);
    }
}

// A folder path longer than SQLite takes: the same, and the store moved to a short path later
// still holds the score.
TEST_F(DataFolderFaultTest, AStoreUnderAPathTooLongForSqliteIsLeftAsItIs) {
    seedStore(store, kScore);
    const std::string before = eng::Files::readByteString(store);
    std::string deep = dir.path() + "deep";
    while (deep.size() < 700) deep += "/" + std::string(60, 'd');
    fs::create_directories(deep);
    const std::string longStore = deep + "/settings.sqlite";
    ASSERT_TRUE(eng::Files::write(longStore, before));

    const Seen seen = openInChild(longStore, [] {});
    EXPECT_EQ(seen.score, 0);
    EXPECT_NE(seen.log.find("kept in memory for this run and the file is left as it is"), std::string::npos)
        << seen.log;
    EXPECT_TRUE(eng::Files::readByteString(longStore) == before) << "the store file changed";
    EXPECT_EQ(setAsideCount(deep), 0);

    fs::rename(longStore, folder + "moved.sqlite");
    EXPECT_EQ(scoreAt(folder + "moved.sqlite"), kScore);
}

// A store that is a symbolic link (here to another program's database outside the folder): the
// link is set aside (what it points at is never written), its values are read without following
// it for writing, and a fresh store in the folder keeps them and every new one.
TEST_F(DataFolderFaultTest, AStoreThatIsALinkIsReplacedByAFreshOne) {
    const std::string outside = dir / "other.sqlite";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(outside.c_str(), &other), SQLITE_OK);
    ASSERT_TRUE(exec(other,
                     "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
                     "INSERT INTO settings VALUES ('HighTebakCepat', 5);"));
    sqlite3_close(other);
    const std::string before = eng::Files::readByteString(outside);
    ASSERT_EQ(::symlink(outside.c_str(), store.c_str()), 0);

    eng::Log::clear();
    SettingsStore::setFilePath(store);
    EXPECT_EQ(SettingsStore::getInt(kKey, 0), 5);
    EXPECT_TRUE(SettingsStore::setInt(kKey, 99));
    ASSERT_EQ(eng::Log::lines().size(), 1u);
    EXPECT_NE(eng::Log::lines()[0].find("symbolic link"), std::string::npos) << eng::Log::lines()[0];
    SettingsStore::reset();
    EXPECT_TRUE(eng::Files::readByteString(outside) == before) << "the linked file changed";
    EXPECT_FALSE(fs::exists(outside + "-wal"));
    EXPECT_FALSE(fs::is_symlink(store));
    EXPECT_EQ(setAsideCount(folder, ".odd-"), 1);
    EXPECT_EQ(scoreAt(store), 99);
}

// A damaged store in a folder that refuses the rename stays where it is; nothing deletes it.
TEST_F(DataFolderFaultTest, ADamagedStoreThatCannotBeMovedIsNeverDeleted) {
    const std::string garbage = "not a database, but the only copy of something\n";
    ASSERT_TRUE(eng::Files::write(store, garbage));
    ::chmod(folder.c_str(), 0555);
    const Seen seen = openInChild(store, becomeNobody);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(seen.score, 0);
    EXPECT_NE(seen.log.find("cannot be set aside"), std::string::npos) << seen.log;
    EXPECT_EQ(seen.log.find("removed"), std::string::npos) << seen.log;
    EXPECT_EQ(eng::Files::readByteString(store), garbage);
}

// One read failing with an I/O error, at each read the opening makes in turn: the store is never
// set aside (the error says nothing about the file), its score is read, and it is there at the
// next start.
TEST_F(DataFolderFaultTest, AnIoErrorWhileOpeningIsNotDamage) {
    seedStore(store, kScore);
    int readsOfAnOpening = 0;
    {
        FaultyVfs vfs;
        EXPECT_EQ(scoreAt(store), kScore);
        readsOfAnOpening = vfs.reads;
    }
    ASSERT_GT(readsOfAnOpening, 2);
    for (int n = 1; n <= readsOfAnOpening; ++n) {
        SCOPED_TRACE("read " + std::to_string(n) + " of " + std::to_string(readsOfAnOpening) + " fails");
        eng::Log::clear();
        {
            FaultyVfs vfs;
            vfs.failRead = n;
            EXPECT_EQ(scoreAt(store), kScore);
        }
        for (const std::string& line : eng::Log::lines())
            EXPECT_EQ(line.find("set aside"), std::string::npos) << line;
        EXPECT_EQ(setAsideCount(folder), 0);
        EXPECT_EQ(scoreAt(store), kScore);
    }
}

// The data folder failing for a moment at the start: the values written meanwhile are kept in
// memory, and once the file opens again (tried at each write, and when the store closes) they
// reach it, beside the values it held.
TEST_F(DataFolderFaultTest, ValuesKeptInMemoryReachTheFileOnceItOpens) {
    struct Case {
        const char* name;
        bool writeAfterTheFault;  // another write comes after the fault; else only the close
    };
    const Case cases[] = {{"at the next write", true}, {"when the store closes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& f : listDir(folder)) fs::remove(folder + f);
        seedStore(store, kScore);
        SettingsStore::setFilePath(store);
        {
            FaultyVfs vfs;
            vfs.down = true;
            EXPECT_EQ(SettingsStore::getInt("MUSIC", 7), 7);  // not readable now
            EXPECT_TRUE(SettingsStore::setInt("HighTebakGambar", 40));
            EXPECT_EQ(SettingsStore::getInt("HighTebakGambar", 0), 40);
        }
        if (c.writeAfterTheFault) {
            EXPECT_TRUE(SettingsStore::setBool("MUSIC", false));
            EXPECT_EQ(SettingsStore::getInt(kKey, 0), kScore);  // the file serves again
        }
        SettingsStore::reset();
        SettingsStore::setFilePath(store);
        EXPECT_EQ(SettingsStore::getInt("HighTebakGambar", 0), 40);
        EXPECT_EQ(SettingsStore::getInt(kKey, 0), kScore);
        EXPECT_EQ(SettingsStore::getBool("MUSIC", true), !c.writeAfterTheFault);
        SettingsStore::reset();
        EXPECT_EQ(setAsideCount(folder), 0);
    }
}

// A store the game can read but not write: its readable values move into a fresh store in its
// place, the odd file is set aside (never deleted), and new values are kept from then on.
TEST_F(DataFolderFaultTest, AStoreThatCannotBeWrittenIsReplacedKeepingItsValues) {
    struct Case {
        const char* name;
        const char* sql;  // makes the odd store; null: a folder stands at its name
        int readable;     // the score found in it
    };
    const Case cases[] = {
        {"a column more that must be given",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value, since INTEGER NOT NULL);"
         "INSERT INTO settings VALUES ('HighTebakCepat', 70, 1);",
         kScore},
        {"no primary key",
         "CREATE TABLE settings (key TEXT, value); INSERT INTO settings VALUES ('HighTebakCepat', 70);", kScore},
        {"a view",
         "CREATE TABLE scores (key TEXT, value); INSERT INTO scores VALUES ('HighTebakCepat', 70);"
         "CREATE VIEW settings AS SELECT key, value FROM scores;",
         kScore},
        {"a trigger refusing writes",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
         "INSERT INTO settings VALUES ('HighTebakCepat', 70);"
         "CREATE TRIGGER no BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END;",
         kScore},
        {"a folder", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& f : listDir(folder)) fs::remove_all(folder + f);
        if (c.sql) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
            ASSERT_TRUE(exec(db, c.sql));
            sqlite3_close(db);
        } else {
            fs::create_directories(store);
            ASSERT_TRUE(eng::Files::write(store + "/inside", "kept"));
        }
        eng::Log::clear();
        SettingsStore::setFilePath(store);
        EXPECT_EQ(SettingsStore::getInt(kKey, 0), c.readable);
        EXPECT_TRUE(SettingsStore::setInt("HighTebakGambar", 40));
        SettingsStore::reset();
        ASSERT_FALSE(eng::Log::lines().empty());
        EXPECT_NE(eng::Log::lines()[0].find(".odd-"), std::string::npos) << eng::Log::lines()[0];
        EXPECT_TRUE(fs::is_regular_file(store));
        EXPECT_EQ(setAsideCount(folder, ".odd-"), 1);
        EXPECT_EQ(setAsideCount(folder), 0);
        SettingsStore::setFilePath(store);
        EXPECT_EQ(SettingsStore::getInt(kKey, 0), c.readable);
        EXPECT_EQ(SettingsStore::getInt("HighTebakGambar", 0), 40);
        EXPECT_TRUE(SettingsStore::setInt(kKey, 80));
        SettingsStore::reset();
        EXPECT_EQ(scoreAt(store), 80);
        if (!c.sql) {
            for (const auto& f : listDir(folder)) {
                if (f.find(".odd-") != std::string::npos) {
                    EXPECT_EQ(eng::Files::readByteString(folder + f + "/inside"), "kept");
                }
            }
        }
    }
}

}  // namespace

#pragma once
// Stored settings: bool, int, float and string entries by key, kept in one SQLite table in the
// writable folder ("settings.sqlite", WAL journal, full sync). Every write is one durable
// transaction before the call returns; a value reads back exactly as written (floats included).
// Every write through set* appears in the event stream as
//   {"ev":"setting","store":"plain","key":K,"value":V}.
// A new store is built under a temporary name and renamed into place, so a crash while creating
// it leaves no empty file (the temporaries of ended processes go at the next start).
// Opening, one log line for each way it can fail:
//  - a file SQLite reports as not a database or damaged (or that fails PRAGMA quick_check), or an
//    empty one, is set aside (renamed to "<file>.bad-<time>" with its journal files) and a fresh
//    store starts with defaults; when it cannot be moved it stays as it is (below);
//    (a verdict of damage is asked for three times, and a page the check could not read is no
//    verdict);
//  - any other failure (full disk, an I/O error, a lock held by another process, no free file
//    descriptors, a path too long for SQLite, a read-only folder) leaves the file exactly as it
//    is: its values are read into memory when it can be read at all; the file is tried again at
//    each write, at a read every few seconds and at close, and once it opens the values written
//    in memory meanwhile go into it;
//  - a store that can be read but not written (its table of another layout, a view, a trigger,
//    or a folder or a symbolic link at its name, or a journal file that is a link) is set aside
//    as "<file>.odd-<time>" and its readable values move into a fresh store (a link is never
//    written through: its target is read as an unchanging file).
// Nothing ever deletes a store. Set the writable folder (or setFilePath) before the first use.
// Main thread only (like the rest of the game). Failures log one line and return the default;
// a write that did not reach the store returns false.
#include <string>
#include <string_view>

namespace eng {

class SettingsStore {
  public:
    static bool getBool(std::string_view key, bool defaultValue);
    static int getInt(std::string_view key, int defaultValue);
    static float getFloat(std::string_view key, float defaultValue);
    static std::string getString(std::string_view key, std::string_view defaultValue);

    static bool setBool(std::string_view key, bool value);
    static bool setInt(std::string_view key, int value);
    static bool setFloat(std::string_view key, float value);
    static bool setString(std::string_view key, std::string_view value);

    // A string write that emits no "plain" event: for a store layered on top (the protected
    // store) that reports its own writes without their values.
    static bool setStringUnreported(std::string_view key, std::string_view value);

    static bool has(std::string_view key);
    static void remove(std::string_view key);

    // The store file. By default writablePath() + "settings.sqlite", opened on first use.
    // Setting a path closes the open store; the next call opens the new one.
    static void setFilePath(std::string_view path);
    static std::string filePath();
    // Opens the store now rather than at its first use: a start that spreads its work over
    // several pieces gives the opening (a new store is made and checked) a piece of its own.
    static void openEarly();
    // Runs every statement the store runs (opening, checking, reading, writing) once on a
    // database in memory, touching nothing of the store: callable from any thread. Where code is
    // compiled at its first call (a browser's WebAssembly), a worker calling this while the main
    // thread does other start-up work spares the main thread that compiling when it opens the
    // store.
    static void warmUp();

    // Closes the store; a store kept in memory tries its file once more first. The next use
    // opens it again. For the end of the process (every way out calls it) and tests.
    static void close();

    // Closes the store (tests; the next use reopens it). Also forgets setFilePath.
    static void reset();
};

}  // namespace eng

#pragma once
// Stored settings: bool, int, float and string entries by key, kept in one SQLite table in the
// writable folder ("settings.sqlite", WAL journal, full sync). Every write is one durable
// transaction before the call returns; a value reads back exactly as written (floats included).
// Every write through set* appears in the event stream as
//   {"ev":"setting","store":"plain","key":K,"value":V}.
// A new store is built under a temporary name and renamed into place, so a crash while creating
// it leaves no empty file. A store file that is empty, truncated or not a sound database when it
// is opened is set aside (renamed to "<file>.bad-<time>", one log line) and a fresh store starts
// with defaults. Set the writable folder (or setFilePath) before the first use.
// Main thread only (like the rest of the game). Failures log one line and return the default.
#include <string>
#include <string_view>

namespace eng {

class SettingsStore {
  public:
    static bool getBool(std::string_view key, bool defaultValue);
    static int getInt(std::string_view key, int defaultValue);
    static float getFloat(std::string_view key, float defaultValue);
    static std::string getString(std::string_view key, std::string_view defaultValue);

    static void setBool(std::string_view key, bool value);
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);

    // A string write that emits no "plain" event: for a store layered on top (the protected
    // store) that reports its own writes without their values.
    static void setStringUnreported(std::string_view key, std::string_view value);

    static bool has(std::string_view key);
    static void remove(std::string_view key);

    // The store file. By default writablePath() + "settings.sqlite", opened on first use.
    // Setting a path closes the open store; the next call opens the new one.
    static void setFilePath(std::string_view path);
    static std::string filePath();

    // Closes the store (tests; the next use reopens it). Also forgets setFilePath.
    static void reset();
};

}  // namespace eng

#pragma once
// The resource archive ships with a short marker inserted near its start so that it is not a
// valid zip as shipped. Removing the marker's first occurrence (searched among the first
// 20000 start positions) gives the archive back; without one, the first bytes are dropped.
#include <string>
#include <string_view>

class ArchiveDisguise {
  public:
    static constexpr size_t kSearchLimit = 20000;

    static std::string reveal(std::string bytes, std::string_view marker);
};

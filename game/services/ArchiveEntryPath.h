#pragma once
// Whether an archive entry's name, appended to the extraction folder, stays inside it. Names
// come from a downloaded or shipped file, so an absolute name, a ".." segment, a drive prefix
// or an embedded NUL is refused before anything is written. Both "/" and "\\" count as
// separators, because the folder creation treats both as such.
#include <string_view>

class ArchiveEntryPath {
  public:
    static bool isContained(std::string_view name);
};

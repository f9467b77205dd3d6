#pragma once
// Temporary files that carry the id of the process that made them ("<prefix><pid>" followed by
// the end of the name or "-..."): the downloader's ".<name>.part-<pid>-<n>", the file writer's
// "<name>.tmp-<pid>-<n>", a new store's "settings.sqlite.new-<pid>". Two copies of the game may
// share one data folder, so such a file is a leftover only when its process no longer exists;
// the files of live processes (this one included) are work in progress and stay.
#include <string>
#include <string_view>

namespace eng {

class Leftovers {
  public:
    // `prefix` followed by this process's id: the start of a temporary's name in the shape the
    // removal below recognises.
    static std::string ownName(std::string_view prefix);

    // Removes the files in `dir` (not its subfolders) whose names are `prefix` + the id of a
    // process that has ended. Returns how many were removed.
    static int removeOfEndedProcesses(const std::string& dir, std::string_view prefix);
    // The same for the temporaries of any target: names "<anything><marker><pid>..." (the
    // downloads' ".<name>.part-<pid>-<n>" with marker ".part-"), the marker's last place.
    static int removeMarkedOfEndedProcesses(const std::string& dir, std::string_view marker);

    // The process id written after `prefix` in `name`, or 0 when the name is not of that shape.
    static long processOf(std::string_view name, std::string_view prefix);
    static bool processExists(long pid);
};

}  // namespace eng

#pragma once
// File utilities. Two roots:
//  - the asset root (read-only): by default <folder of the binary>/../share/kipra-bendera/ when
//    that exists (an installed copy), else <folder of the binary>/assets/ (the build folder);
//    set by --assets;
//  - the writable folder: by default the user's XDG data folder + "kipra-bendera/", set by
//    --data-dir. Its path always ends with "/" and the folder exists once it has been asked for.
// A relative path given to the read operations (exists, size, read*) is taken under the asset
// root; an absolute path is used as it is. Writes take absolute paths (the writable folder).
// Failures log one line and return the soft default (false, 0, empty).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Files {
  public:
    // Roots. Both setters add the trailing "/" when missing. An empty text restores the default.
    static void setAssetRoot(std::string_view dir);
    static std::string assetRoot();
    // The asset root a binary in `binaryDir` uses when none is set (see above).
    static std::string defaultAssetRoot(std::string_view binaryDir);
    static void setWritablePath(std::string_view dir);
    static std::string writablePath();  // created (with parents) on first use

    // Relative path -> under the asset root; absolute -> unchanged.
    static std::string fullPath(std::string_view path);

    static bool exists(std::string_view path);  // a regular file
    static bool isDirectory(std::string_view path);
    static int64_t size(std::string_view path);          // -1 when missing
    static std::string readText(std::string_view path);  // whole file; "" on failure
    static std::vector<uint8_t> readBytes(std::string_view path);
    // Whole file as bytes in a string (the zip and cipher code work on byte strings).
    static std::string readByteString(std::string_view path);

    // Writes into a temporary file beside the target, flushes it to disk, then renames it over
    // the target, so a reader never sees a half-written file. Creates missing parent folders.
    static bool write(std::string_view path, std::string_view data);
    static bool write(std::string_view path, const std::vector<uint8_t>& data);

    static bool remove(std::string_view path);             // a file; false when it was not there
    static bool createDirectories(std::string_view path);  // with parents; true if it exists
    static bool rename(std::string_view from, std::string_view to);

    // "a/b/c.png" -> "a/b/" ("" when there is no separator).
    static std::string directoryOf(std::string_view path);
    // The folder that holds the running binary, with a trailing "/".
    static std::string executableDirectory();

    static void reset();  // both roots back to their defaults (tests)
};

}  // namespace eng

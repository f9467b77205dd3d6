#pragma once
// Facts about an OGG Vorbis file read from its headers with libvorbisfile.
#include <string>

namespace eng {

class OggInfo {
  public:
    // Total play time in seconds; false with one sentence in `error` when the file is missing
    // or is not Ogg Vorbis.
    static bool duration(const std::string& file, double& seconds, std::string& error);
};

}  // namespace eng

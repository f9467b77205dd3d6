#include "engine/audio/OggInfo.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {

bool OggInfo::duration(const std::string& file, double& seconds, std::string& error) {
    seconds = 0;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        // The reason as the system gives it: a missing file is not a process out of descriptors.
        error = std::strerror(errno);
        return false;
    }
    OggVorbis_File vf;
    // ov_open takes the FILE over on success; on failure it is still ours to close.
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        error = "not an Ogg Vorbis file";
        return false;
    }
    const double total = ov_time_total(&vf, -1);
    ov_clear(&vf);
    if (total < 0) {
        error = "the Ogg Vorbis stream has no length";
        return false;
    }
    seconds = total;
    return true;
}

}  // namespace eng

#include "engine/audio/OggInfo.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace eng {

bool OggInfo::duration(const std::string& file, double& seconds, std::string& error) {
    seconds = 0;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "no such file";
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

/*
 * Looks for known CPU rasteriser names anywhere in the GL renderer string, case-sensitively, so
 * surrounding version text does not matter.
 */
#include "engine/sdl/CpuRasteriser.h"

namespace eng {

bool isCpuRasteriser(const std::string& glRenderer) {
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (glRenderer.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace eng

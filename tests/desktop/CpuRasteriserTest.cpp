#include <gtest/gtest.h>

#include <string>

#include "engine/sdl/CpuRasteriser.h"

namespace {

struct Case {
    const char* renderer;
    bool cpu;
};

// Renderer strings as GL drivers report them: the CPU rasterisers are recognised wherever the
// name stands in the string, hardware drivers (whose strings can be long and contain other
// words) never are.
TEST(CpuRasteriserTest, RecognisesCpuRasterisersOnly) {
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"SWR (LLVM 12.0.0, 256 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Mesa 22.3.6)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::isCpuRasteriser(c.renderer), c.cpu) << c.renderer;
}

}  // namespace

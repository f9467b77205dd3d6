#pragma once

#include <string>

namespace eng {

// Whether a GL driver's renderer string names a driver that rasterises on the CPU. For flat 2D
// pictures such a driver costs far more memory and processor time than the plain software
// renderer, so the window uses that one instead.
bool isCpuRasteriser(const std::string& glRenderer);

}  // namespace eng

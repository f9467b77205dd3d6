#pragma once
// No window: frames of exactly 1/60 s on the engine's clock, input from the driver script, the
// event stream on stdout.
#include <functional>
#include <string>

#include "engine/core/Backend.h"
#include "engine/core/Size.h"

namespace eng {

class HeadlessBackend : public Backend {
  public:
    static constexpr double kFrame = 1.0 / 60.0;
    explicit HeadlessBackend(Size window = {1024, 768});
    const char* name() const override { return "headless"; }
    Size windowSize() const override { return window_; }
    int run() override;  // runs nothing by itself; see Driver
    // Runs n frames.
    void frames(int n);
    // Runs frames until `seconds` of virtual time have passed (rounded to whole frames) or the
    // program ended.
    void advance(double seconds);

  private:
    Size window_;
};

}  // namespace eng

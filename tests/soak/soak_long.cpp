// The long soak: soak_long [MINUTES] [SEED] (default 120 minutes of virtual time, seed 20261222).
// Prints the figures and fails like the short one does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "SoakRun.h"

namespace {
// Globals because a test body takes no arguments; main sets them before RUN_ALL_TESTS.
double gMinutes = 120;
uint32_t gSeed = 20261222;
}  // namespace

TEST(SoakLong, Run) {
    const auto start = std::chrono::steady_clock::now();
    SoakRun soak(gSeed);
    const SoakRun::Figures& f = soak.run(gMinutes * 60);
    // A fatal failure inside run() ends only the function that raised it, so the test has to stop
    // here itself before it reports or judges the figures.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "soak_long: seed %u, %.0f s virtual in %.1f s real, %ld frames, %ld taps, %ld backs, %ld restarts\n",
        gSeed, f.virtualSeconds, real, f.frames, f.taps, f.backs, f.restarts);
    std::printf(
        "soak_long: peak %d nodes, peak %zu playing effects, memory start %ld kB, settled %ld kB, "
        "peak after settling %ld kB, end %ld kB\n",
        f.peakNodes, f.peakEffects, f.memoryStartKb, f.memoryAllSeenKb, f.memoryPeakAfterKb, f.memoryEndKb);
    std::printf("soak_long: textures cached %d when settled, %d at the end\n", f.texturesSettled,
                f.texturesEnd);
    for (const auto& [name, s] : f.scenes)
        std::printf("soak_long: scene %s: %d visits, %d nodes first, %d peak\n", name.c_str(), s.visits,
                    s.firstNodes, s.peakNodes);
    // The bound scales with the scene's own first count: one first seen with 100 nodes may peak at
    // 600.
    for (const auto& [name, s] : f.scenes) EXPECT_LE(s.peakNodes, 3 * s.firstNodes + 300) << name;
    EXPECT_LE(f.peakEffects, 12u);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its own flags out of argv, so what is left counts from 1. Text that
    // is no number becomes 0 in atof, which asks for zero virtual seconds.
    if (argc > 1) gMinutes = std::atof(argv[1]);
    if (argc > 2) gSeed = uint32_t(std::strtoul(argv[2], nullptr, 10));
    return RUN_ALL_TESTS();
}

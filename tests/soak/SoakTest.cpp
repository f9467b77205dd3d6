// The short soak CTest runs (the long one is the soak_long program): the game stays up, the
// running scene's nodes and the playing effects stay bounded, and memory stays flat once every
// scene has been through.
#include <gtest/gtest.h>

#include "SoakRun.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(Soak, TwentyVirtualMinutesOfRandomTapsAndBacks) {
    SoakRun soak(20261222);
    const SoakRun::Figures& f = soak.run(20 * 60);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::string visited;
    for (const auto& [name, s] : f.scenes)
        visited += " " + name + "(" + std::to_string(s.visits) + "x, " + std::to_string(s.firstNodes) + "->" +
                   std::to_string(s.peakNodes) + " nodes)";
    std::printf(
        "soak: %.0f s virtual, %ld taps, %ld backs, %ld restarts, peak %d nodes, peak %zu effects, "
        "memory %ld -> %ld kB (settled %ld, peak after %ld), textures %d -> %d\nscenes:%s\n",
        f.virtualSeconds, f.taps, f.backs, f.restarts, f.peakNodes, f.peakEffects, f.memoryStartKb,
        f.memoryEndKb, f.memoryAllSeenKb, f.memoryPeakAfterKb, f.texturesSettled, f.texturesEnd,
        visited.c_str());
    // Random play reaches well past the start: the menu and scenes behind it.
    EXPECT_GE(f.scenes.size(), 4u) << visited;
    // A scene that keeps adding nodes or sounds it never removes shows here.
    for (const auto& [name, s] : f.scenes) EXPECT_LE(s.peakNodes, 3 * s.firstNodes + 300) << name;
    EXPECT_LE(f.peakEffects, 12u);
    if (!kSanitized) {
        // Sanitizer builds hold freed memory back on purpose, so only plain builds judge memory.
        // The texture cache keeps every picture once shown (a flag seen for the first time late
        // in the run is new memory); anything beyond that allowance is memory the game lost.
        const long allowanceKb = 8 * 1024 + 1024L * (f.texturesEnd - f.texturesSettled);
        EXPECT_LE(f.memoryPeakAfterKb - f.memoryAllSeenKb, allowanceKb)
            << "textures " << f.texturesSettled << " -> " << f.texturesEnd;
    }
}

}  // namespace

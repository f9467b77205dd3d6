// What the mix's output stage costs per buffer the mixer hands over (512 mono frames at
// 22.05 kHz, 23 ms of sound): the limiter on a sum under its ceiling, on one far over it all the
// time, and the ducking gain's step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/MixLimiter.h"
#include "engine/audio/MusicDucker.h"

namespace {

constexpr int kRate = 22050;
constexpr int kFrames = 512;

std::vector<float> buffer(float amplitude) {
    std::vector<float> b(kFrames);
    for (int i = 0; i < kFrames; ++i) b[size_t(i)] = amplitude * float(std::sin(i * 0.125));
    return b;
}

void limit(benchmark::State& state, float amplitude) {
    eng::MixLimiter limiter(kRate, 1);
    const std::vector<float> source = buffer(amplitude);
    std::vector<float> work = source;
    for (auto _ : state) {
        work = source;
        limiter.process(work.data(), kFrames);
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

void BM_LimiterUnderCeiling(benchmark::State& state) {
    limit(state, 0.5f);
}
void BM_LimiterFifteenSoundsOver(benchmark::State& state) {
    limit(state, 15.0f);
}

void BM_DuckerStep(benchmark::State& state) {
    eng::MusicDucker d;
    bool voice = false;
    for (auto _ : state) {
        voice = !voice;
        benchmark::DoNotOptimize(d.advance(double(kFrames) / kRate, voice));
    }
}

BENCHMARK(BM_LimiterUnderCeiling);
BENCHMARK(BM_LimiterFifteenSoundsOver);
BENCHMARK(BM_DuckerStep);

}  // namespace

BENCHMARK_MAIN();

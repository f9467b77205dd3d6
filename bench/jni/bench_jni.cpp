// Cost of one bridge call: lookup through the class loader, argument and result conversion,
// the host event and the reference clean-up, on the VM's main thread and on an attached worker.
#include <benchmark/benchmark.h>

#include <string>

#include "BuildPaths.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"
#include "engine/jni/JvmHost.h"

using eng::Jni;

namespace {

constexpr const char* kTarget = "kb/bench/Target";

void BM_VoidCall(benchmark::State& state) {
    for (auto _ : state) Jni::callVoid(kTarget, "v", "()V");
}
BENCHMARK(BM_VoidCall)->Threads(1)->Threads(2);

void BM_BoolCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Jni::callBool(kTarget, "z", "()Z"));
}
BENCHMARK(BM_BoolCall);

void BM_StringRoundTrip(benchmark::State& state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Jni::callString(kTarget, "echo", "(Ljava/lang/String;)Ljava/lang/String;", text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringRoundTrip)->Arg(16)->Arg(1024);

void BM_FailedLookup(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Jni::callBool(kTarget, "absent", "()Z"));
    eng::Log::clear();
}
BENCHMARK(BM_FailedLookup);

}  // namespace

int main(int argc, char** argv) {
    eng::Log::setEchoToStderr(false);
    if (!eng::JvmHost::start(buildpaths::benchJar)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

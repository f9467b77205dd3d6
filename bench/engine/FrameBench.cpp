// The engine's cost of one frame (timers and actions, then the draw list) for a scene of N
// sprites, each running a repeat-forever sequence of moves and scales.
#include <benchmark/benchmark.h>

#include "BenchScene.h"

using namespace eng;

static void Frame(benchmark::State& state) {
    Scene* scene = freshBenchScene();
    Texture* tex = Texture::fromPixels(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(float(i % 32) * 32, float(i / 32 % 24) * 32);
        scene->addChild(s);
        s->runAction(RepeatForever::create(Sequence::create({
            MoveBy::create(0.5f, {40, 0}),
            ScaleBy::create(0.25f, 1.5f),
            MoveBy::create(0.5f, {-40, 20}),
            ScaleBy::create(0.25f, 1 / 1.5f),
            MoveBy::create(0.3f, {0, -20}),
        })));
    }
    Director::frame(1.0 / 60);  // the actions take their first step from the next frame on
    for (auto _ : state) {
        Director::frame(1.0 / 60);
        benchmark::DoNotOptimize(Director::drawList().size());
    }
    state.counters["draw_items"] = double(Director::drawList().size());
    Director::reset();
}
BENCHMARK(Frame)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

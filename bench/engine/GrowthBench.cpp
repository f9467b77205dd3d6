// How the engine's costs grow with the size of a scene: changing the z-order of every one of N
// siblings (then drawing once, which needs them in order), and tearing down a layer of N nodes
// that each run an action (removed from its running scene and released).
#include <benchmark/benchmark.h>

#include "BenchScene.h"

using namespace eng;

namespace {

Texture* picture() {
    return Texture::fromPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255));
}

void ZOrderChange(benchmark::State& state) {
    Scene* scene = freshBenchScene();
    Texture* tex = picture();
    const int n = static_cast<int>(state.range(0));
    Layer* layer = Layer::create();
    scene->addChild(layer);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        layer->addChild(s, i % 7);
        sprites.push_back(s);
    }
    Director::frame(1.0 / 60);
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Every sibling gets a new z-order (a shuffle that differs each round), then one draw.
        for (int i = 0; i < n; ++i) sprites[size_t(i)]->setLocalZOrder((i * 7919 + round * 31) % (n + 13));
        DrawList list;
        Director::buildDrawList(list);
        benchmark::DoNotOptimize(list.size());
    }
    Director::reset();
}
BENCHMARK(ZOrderChange)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void Teardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = freshBenchScene();
        Texture* tex = picture();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        for (int i = 0; i < n; ++i) {
            Sprite* s = Sprite::createWithTexture(tex);
            layer->addChild(s);
            s->runAction(RepeatForever::create(MoveBy::create(1.0f, {10, 0})));
        }
        Director::frame(1.0 / 60);
        Director::frame(1.0 / 60);
        state.ResumeTiming();
        layer->removeFromParent(true);
        AutoreleasePool::drain();
        benchmark::DoNotOptimize(ActionManager::count());
    }
    Director::reset();
}
BENCHMARK(Teardown)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Building and stepping a scene of N nodes that all run actions: the cost of
// one frame and how it grows with N (it should stay linear).
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Rows of 10 children under 10-node groups: a tree a few levels deep, like a grid of cells.
Scene* buildScene(int nodeCount)
{
    Scene* scene = Scene::create();
    Node* group = nullptr;
    for (int i = 0; i < nodeCount; ++i) {
        if (i % 10 == 0) {
            group = Node::create();
            group->setPosition(static_cast<float>(i % 700), static_cast<float>(i % 1200));
            scene->addChild(group, i % 3);
        }
        Node* node = Node::create();
        node->setContentSize(Size(20, 20));
        node->setPosition(static_cast<float>(i % 10) * 20, 0);
        group->addChild(node, i % 5, i);
        node->runAction(RepeatForever::create(RotateBy::create(1, 260)));
        node->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0))})));
    }
    return scene;
}

void BM_StepFrame(benchmark::State& state)
{
    Director& director = Director::getInstance();
    director.reset();
    director.runWithScene(buildScene(static_cast<int>(state.range(0))));
    for (auto _ : state)
        director.mainLoop(1.0f / 60);
    state.SetComplexityN(state.range(0));
    director.reset();
}
BENCHMARK(BM_StepFrame)->RangeMultiplier(10)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);

void BM_BuildAndFirstFrame(benchmark::State& state)
{
    Director& director = Director::getInstance();
    for (auto _ : state) {
        director.reset();
        director.runWithScene(buildScene(static_cast<int>(state.range(0))));
        director.mainLoop(1.0f / 60);
    }
    state.SetComplexityN(state.range(0));
    director.reset();
}
BENCHMARK(BM_BuildAndFirstFrame)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

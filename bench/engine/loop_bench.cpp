// One frame of the world with 1,000 updating components, against a plain loop of 1,000 virtual calls.
// Goal: the engine's per-component cost within 2x of the plain call.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace {

struct Counter : engine::Component {
  int* sink = nullptr;
  void OnFrame() override { ++*sink; }
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
struct PlainCounter : PlainBase {
  int* sink = nullptr;
  void Update() override { ++*sink; }
};

// The same, with objects as large as a component: separates the loop's own cost from the memory that a
// component (an engine object with identity, a life token and its owner) takes.
struct PaddedCounter : PlainBase {
  int* sink = nullptr;
  char padding[sizeof(engine::Component) - sizeof(PlainBase) - sizeof(int*)] = {};
  void Update() override { ++*sink; }
};

constexpr int kComponents = 1000;

void BM_WorldFrame1000Components(benchmark::State& state) {
  state.SetLabel("goal: time <= 2x vs BM_Plain1000VirtualCalls");
  engine::Debug::SetConsoleEcho(false);
  engine::World world;
  int sink = 0;
  for (int i = 0; i < kComponents; ++i) {
    auto& c = engine::SceneObject::Create("C").AddComponent<Counter>();
    c.sink = &sink;
  }
  world.SetGuiPassesPerFrame(0);
  world.Step(0.033f);  // starts everything
  for (auto _ : state) {
    world.Step(0.033f);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_WorldFrame1000Components);

void BM_Plain1000VirtualCalls(benchmark::State& state) {
  int sink = 0;
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < kComponents; ++i) {
    auto p = std::make_unique<PlainCounter>();
    p->sink = &sink;
    objects.push_back(std::move(p));
  }
  for (auto _ : state) {
    for (auto& o : objects) o->Update();
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_Plain1000VirtualCalls);

void BM_Plain1000VirtualCallsComponentSized(benchmark::State& state) {
  int sink = 0;
  std::vector<std::unique_ptr<PlainBase>> objects;
  std::vector<std::unique_ptr<char[]>> interleaved;  // scene objects sit between components in memory
  for (int i = 0; i < kComponents; ++i) {
    auto p = std::make_unique<PaddedCounter>();
    p->sink = &sink;
    objects.push_back(std::move(p));
    interleaved.push_back(std::make_unique<char[]>(sizeof(engine::SceneObject)));
  }
  for (auto _ : state) {
    for (auto& o : objects) o->Update();
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_Plain1000VirtualCallsComponentSized);

}  // namespace


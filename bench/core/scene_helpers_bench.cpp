// The plain-record pool against a fresh allocation per use (goal: a pool round trip is cheaper than new and
// delete), and the central update order dispatching 1,000 components per frame.
#include "core/app/heap_object_pool.h"
#include "core/app/scene_behaviour_manager.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times a pooled record against a heap-allocated one of the same type, then one manager update
// over 1,000 counting components. The pool hands out an owning pointer and takes it back by move,
// so a record must not be used after it is returned.
struct ListenerRecord : core::IHeapObjectInterface {
  int key = 0;
  float values[6] = {};
  void OnInit() override {}
  void OnPop() override { key = 0; }
  void OnPush() override {}
};

void BM_PoolGetPut(benchmark::State& state) {
  state.SetLabel("goal: time <= 1x vs BM_NewDelete");
  // One round trip before timing, so the pool's first allocation stays out of the loop.
  core::HeapObjectPool<ListenerRecord>::PutObject(core::HeapObjectPool<ListenerRecord>::GetObject());
  for (auto _ : state) {
    auto record = core::HeapObjectPool<ListenerRecord>::GetObject();
    benchmark::DoNotOptimize(record.get());
    core::HeapObjectPool<ListenerRecord>::PutObject(std::move(record));
  }
}
BENCHMARK(BM_PoolGetPut);

void BM_NewDelete(benchmark::State& state) {
  for (auto _ : state) {
    auto record = std::make_unique<ListenerRecord>();
    // Exposing the pointer keeps the compiler from removing the unused new and delete pair.
    benchmark::DoNotOptimize(record.get());
  }
}
BENCHMARK(BM_NewDelete);

struct Counter : core::SceneBehaviourExtend {
  explicit Counter(int level) { callLevel = level; }
  void OnUpdate() override { benchmark::DoNotOptimize(++count); }
  int count = 0;
};

void BM_ManagerUpdate1000(benchmark::State& state) {
  engine::Debug::SetConsoleEcho(false);
  engine::World world;
  // Levels cycle through 0 to 6, so neighbours in creation order differ in callLevel.
  for (int i = 0; i < 1000; ++i) engine::SceneObject::Create("c").AddComponent<Counter>(i % 7);
  for (auto _ : state) core::SceneBehaviourManager::OnUpdate();
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ManagerUpdate1000);

}  // namespace

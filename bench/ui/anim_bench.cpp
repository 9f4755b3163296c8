// 10,000 concurrent position tweens advanced one frame. Goal: under 1 ms (under 100 ns a tween).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "ui/anim_system.h"

namespace {

void BM_StepTenThousandMoves(benchmark::State& state) {
  state.SetLabel("goal: time <= 1ms");
  engine::World world;
  std::vector<engine::SceneObject*> objects;
  for (int i = 0; i < 10000; ++i) {
    auto& o = world.CreateObject("o");
    ui::AnimSystem::Move(o, engine::Vector3{}, {1, 2, 3}, 0, 1e9f, true, ui::InterpType::OutQuad);
  }
  ui::AnimSystem& system = ui::AnimSystem::GetInstance();
  world.Step(1.0f / 30);  // sets the frame time the step reads
  for (auto _ : state) system.Step();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StepTenThousandMoves)->Unit(benchmark::kMicrosecond);

}  // namespace

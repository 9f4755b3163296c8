// One update of the laser's beam that moves its end far enough for five pushes (the most one update makes) on
// the game's 2,562-vertex planet: the pointer ray, the beam's ends and the five pushes of the deformer. Against
// a plain streaming pass that does what five pushes must at least do (read every position, write every
// velocity, five times), over the same arrays in the same run. Goal: the update within 4x of the stream.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/laser.h"
#include "game/laser_script.h"
#include "game/mesh_deformer.h"

namespace {

struct LaserScene {
  engine::World world;
  game::MeshDeformer* deformer = nullptr;
  game::LaserScript* beam = nullptr;
  engine::Vector2 a{}, b{};

  LaserScene() {
    engine::Debug::SetConsoleEcho(false);
    auto& planet = world.CreateObject("Planet");
    planet.SetTag("Planet");
    planet.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeSphereMesh(4, 20));  // as the game's
    planet.AddComponent<engine::SphereCollider>().radius = 20;
    deformer = &planet.AddComponent<game::MeshDeformer>();
    deformer->damping = 20;
    deformer->Refresh();

    auto& cam = world.CreateObject("MainCamera");
    cam.SetTag("MainCamera");
    cam.GetPlacement().SetPosition({0, 0, -70});
    auto& camera = cam.AddComponent<engine::Camera>();

    auto& obj = world.CreateObject("LaserBeam");
    obj.AddComponent<engine::LineRenderer>().SetPositionCount(2);
    auto script = std::make_unique<game::LaserScript>();
    script->lineRendererPaths = {""};
    beam = static_cast<game::LaserScript*>(&obj.AddComponent(std::move(script)));
    auto& laser = obj.AddComponent<game::Laser>();
    game::WeaponData data;
    data.RangeOfBoom = 5;
    data.DepthOfBoom = 5;
    laser.Loading({}, data);
    world.Step(1.0f / 30);  // the beam's start takes the camera
    beam->EnableLaser();
    // Two points of the planet 3 units apart (five pushes each way), as the camera sees them.
    const engine::Vector3 sa = camera.WorldToScreenPoint({-1.5f, 0, -19.94f});
    const engine::Vector3 sb = camera.WorldToScreenPoint({1.5f, 0, -19.94f});
    a = {sa.x, sa.y};
    b = {sb.x, sb.y};
  }
  void Aim(engine::Vector2 at) { beam->UpdateTouchLaser(engine::Touch{0, at, {}, 0, engine::TouchPhase::Moved, 1}); }
};

void BM_LaserUpdateFivePushes(benchmark::State& state) {
  state.SetLabel("goal: time <= 4x vs BM_StreamingFivePassesSameArrays");
  LaserScene s;
  s.Aim(s.a);
  bool toB = true;
  for (auto _ : state) {
    s.Aim(toB ? s.b : s.a);
    toB = !toB;
    benchmark::ClobberMemory();
  }
  state.counters["pushes"] = static_cast<double>(game::Laser::PushCount(
      s.beam->lineRenderers[0]->GetPosition(1), toB ? engine::Vector3{1.5f, 0, -19.94f} : engine::Vector3{-1.5f, 0, -19.94f}));
  state.counters["vertices"] = static_cast<double>(s.deformer->DisplacedVertices().size());
}
BENCHMARK(BM_LaserUpdateFivePushes)->Unit(benchmark::kMicrosecond);

// The floor of five pushes: each reads every position and writes every velocity once.
void BM_StreamingFivePassesSameArrays(benchmark::State& state) {
  LaserScene s;
  const std::vector<engine::Vector3> x = s.deformer->DisplacedVertices();
  std::vector<engine::Vector3> v = s.deformer->VertexVelocities();
  const engine::Vector3 dir{0, 0, 1};
  for (auto _ : state) {
    for (int push = 0; push < 5; ++push) {
      const float k = 0.1f * static_cast<float>(push + 1);
      for (std::size_t i = 0; i < x.size(); ++i) v[i] += dir * (x[i].z * k);
    }
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StreamingFivePassesSameArrays)->Unit(benchmark::kMicrosecond);

}  // namespace

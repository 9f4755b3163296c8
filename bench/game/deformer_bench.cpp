// The planet's per-frame deformation as strikes drive it: every frame a push lands somewhere new on the
// planet (the missile's reach and depth, aimed at the centre), then the step integrates, uploads the
// vertices and recomputes the normals. Run at the game's planet (subdivision 4, 2,562 vertices) and at
// subdivision 6 (40,962), each against a plain streaming pass over the same vertex arrays in the same run.
// Goal: the deformer within 4x of the stream.
//
// Strikes keep denting the same planet, so a planet struck for long enough caves in below the strike points
// and pushes stop reaching it: the cost of a frame falls as a run goes on (to a fifth within 30,000 frames).
// The timed frames are therefore whole walks of the strike spiral, each on a fresh planet made outside the
// timing: every figure is the mean over every point of the planet struck once, whatever the run's length.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/mesh_deformer.h"

namespace {

constexpr float kRadius = 20;      // the planets' radius
constexpr float kReach = 10;       // RangeOfBoom of the missile (squared-distance reach)
constexpr float kDepth = 8;        // DepthOfBoom of the missile
constexpr float kDamping = 20;     // the planets' damping
constexpr float kFrame = 1.0f / 30;

constexpr int kWalk = 1000;  // strike points on the spiral: one walk strikes every point once

struct DentedPlanet {
  engine::World world;
  game::MeshDeformer* deformer = nullptr;
  int strike = 0;

  explicit DentedPlanet(int subdivisions) {
    auto& planet = world.CreateObject("Planet");
    planet.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeSphereMesh(subdivisions, kRadius));
    deformer = &planet.AddComponent<game::MeshDeformer>();
    deformer->damping = kDamping;
    deformer->Refresh();
    world.Step(kFrame);  // the frame time the step reads
    // A second of strikes first, so the planet carries the dents and the moving vertices of a game in play.
    for (int i = 0; i < 30; ++i) Frame();
  }

  // Strike points walk the sphere on a golden-angle spiral: every frame hits somewhere else.
  engine::Vector3 NextPoint() {
    const float golden = 2.39996323f;
    const int i = strike++ % kWalk;
    const float y = 1 - 2 * (static_cast<float>(i) + 0.5f) / kWalk;
    const float r = std::sqrt(1 - y * y);
    const float a = golden * static_cast<float>(i);
    return engine::Vector3{r * std::cos(a), y, r * std::sin(a)} * kRadius;
  }

  void Frame() {
    const engine::Vector3 point = NextPoint();
    deformer->AddDeformingForce(point, kDepth, (engine::Vector3{} - point).Normalized(), kReach);
    deformer->StepDeformation();
  }
};

std::string StreamName(int subdivisions) {
  return "BM_StreamingPassSameArrays/subdivisions:" + std::to_string(subdivisions);
}

void BM_DeformerFrame(benchmark::State& state) {
  const int subdivisions = static_cast<int>(state.range(0));
  auto p = std::make_unique<DentedPlanet>(subdivisions);
  const auto vertices = static_cast<std::int64_t>(p->deformer->DisplacedVertices().size());
  state.counters["vertices"] = static_cast<double>(vertices);
  state.SetLabel("goal: time <= 4x vs " + StreamName(subdivisions));
  int frames = 0;
  for (auto _ : state) {
    if (frames == kWalk) {  // a walk done: the next one strikes a fresh planet
      state.PauseTiming();
      p.reset();
      p = std::make_unique<DentedPlanet>(subdivisions);
      frames = 0;
      state.ResumeTiming();
    }
    p->Frame();
    ++frames;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * vertices);
}
// Whole walks only (a walk's frames differ in cost by where they strike): 20 walks of the small planet, 3 of
// the large one.
BENCHMARK(BM_DeformerFrame)->ArgName("subdivisions")->Arg(4)->Iterations(20 * kWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeformerFrame)->ArgName("subdivisions")->Arg(6)->Iterations(3 * kWalk)->Unit(benchmark::kMicrosecond);

// The floor: read the positions and velocities, write the positions and the mesh's copy once each.
void BM_StreamingPassSameArrays(benchmark::State& state) {
  DentedPlanet p(static_cast<int>(state.range(0)));
  std::vector<engine::Vector3> x = p.deformer->DisplacedVertices();
  std::vector<engine::Vector3> v = p.deformer->VertexVelocities();
  std::vector<engine::Vector3> upload(x.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] += v[i] * kFrame;
      upload[i] = x[i];
    }
    benchmark::DoNotOptimize(upload.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_StreamingPassSameArrays)->ArgName("subdivisions")->Arg(4)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

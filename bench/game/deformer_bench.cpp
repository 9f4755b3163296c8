// The planet's per-frame deformation as strikes drive it: every frame a push lands somewhere new on the
// planet (the missile's reach and depth, aimed at the centre), then the step integrates, uploads the
// vertices and recomputes the normals. Run at the game's planet (subdivision 4, 2,562 vertices) and at
// subdivision 6 (40,962), each against a plain streaming pass over the same vertex arrays in the same run.
// Goal: the deformer within 4x of the stream.

#include <benchmark/benchmark.h>

#include <cmath>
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
    const int i = strike++ % 1000;
    const float y = 1 - 2 * (static_cast<float>(i) + 0.5f) / 1000;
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
  DentedPlanet p(subdivisions);
  state.counters["vertices"] = static_cast<double>(p.deformer->DisplacedVertices().size());
  state.SetLabel("goal: time <= 4x vs " + StreamName(subdivisions));
  for (auto _ : state) {
    p.Frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.deformer->DisplacedVertices().size()));
}
BENCHMARK(BM_DeformerFrame)->ArgName("subdivisions")->Arg(4)->Arg(6)->Unit(benchmark::kMicrosecond);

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

// The planet's per-frame deformation (integrate, upload, recompute normals) on a 40,962-vertex sphere, against
// a plain streaming pass over the same vertex arrays in the same run. Goal: the deformer within 4x of the stream.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/mesh_deformer.h"

namespace {

struct DentedPlanet {
  engine::World world;
  game::MeshDeformer* deformer = nullptr;

  DentedPlanet() {
    auto& planet = world.CreateObject("Planet");
    planet.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeSphereMesh(6, 20));
    deformer = &planet.AddComponent<game::MeshDeformer>();
    deformer->damping = 1;
    deformer->Refresh();
    world.Step(1.0f / 30);  // the frame time the step reads
    // A broad push so every vertex carries a velocity (the integration must not be trivially empty).
    deformer->AddDeformingForce({0, 0, -20}, 6, {0, 0, 1}, 2000);
  }
};

void BM_DeformerFrame(benchmark::State& state) {
  DentedPlanet p;
  state.counters["vertices"] = static_cast<double>(p.deformer->DisplacedVertices().size());
  for (auto _ : state) {
    p.deformer->StepDeformation();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.deformer->DisplacedVertices().size()));
}
BENCHMARK(BM_DeformerFrame)->Unit(benchmark::kMicrosecond);

// The floor: read the positions and velocities, write the positions and the mesh's copy once each.
void BM_StreamingPassSameArrays(benchmark::State& state) {
  DentedPlanet p;
  std::vector<engine::Vector3> x = p.deformer->DisplacedVertices();
  std::vector<engine::Vector3> v = p.deformer->VertexVelocities();
  std::vector<engine::Vector3> upload(x.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] += v[i] * (1.0f / 30);
      upload[i] = x[i];
    }
    benchmark::DoNotOptimize(upload.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_StreamingPassSameArrays)->Unit(benchmark::kMicrosecond);

}  // namespace

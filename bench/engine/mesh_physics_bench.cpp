// The planet's hot paths: normals of a 40,962-vertex sphere (the deformation recomputes them every frame) and
// ray casts and contact steps against it. Goals: normals and upload under 1 ms (3% of a 33 ms frame); a ray
// cast under 10 us; 30 projectiles' contact step under 0.2 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace {

constexpr int kSubdivisions = 6;  // 40,962 vertices, 81,920 triangles

void BM_RecalculateNormals40k(benchmark::State& state) {
  auto mesh = engine::MakeSphereMesh(kSubdivisions, 5);
  for (auto _ : state) {
    mesh->RecalculateNormals();
    benchmark::DoNotOptimize(mesh->Normals().data());
  }
  state.counters["vertices"] = mesh->VertexCount();
}
BENCHMARK(BM_RecalculateNormals40k)->Unit(benchmark::kMicrosecond);

// What a frame of deformation writes: every position, then the normals.
void BM_SetVerticesAndNormals40k(benchmark::State& state) {
  state.SetLabel("goal: time <= 1ms");
  auto mesh = engine::MakeSphereMesh(kSubdivisions, 5);
  std::vector<engine::Vector3> v(mesh->Vertices().begin(), mesh->Vertices().end());
  for (auto _ : state) {
    for (auto& p : v) p = p * 1.000001f;
    mesh->SetVertices(v);
    mesh->RecalculateNormals();
    benchmark::DoNotOptimize(mesh->Normals().data());
  }
}
BENCHMARK(BM_SetVerticesAndNormals40k)->Unit(benchmark::kMicrosecond);

struct Scene {
  engine::World world;
  engine::SceneObject& planet = world.CreateObject("Planet");
  Scene() {
    engine::Debug::SetConsoleEcho(false);
    planet.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeSphereMesh(kSubdivisions, 5));
    planet.AddComponent<engine::MeshCollider>();
  }
};

void BM_RaycastSphereMesh40k(benchmark::State& state) {
  state.SetLabel("goal: time <= 10us");
  Scene scene;
  // Rays from a ring of camera positions towards points on the planet, hits and near misses.
  std::vector<engine::Ray> rays;
  for (int i = 0; i < 64; ++i) {
    float a = static_cast<float>(i) * 0.3f;
    engine::Vector3 from{70 * std::cos(a), 10 * std::sin(a * 3), 70 * std::sin(a)};
    engine::Vector3 to{std::sin(a * 7) * 5.5f, std::cos(a * 5) * 5.5f, 0};
    rays.emplace_back(from, to - from);
  }
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    engine::RaycastHit hit;
    hits += engine::Physics::Raycast(rays[i++ % rays.size()], hit) ? 1 : 0;
    benchmark::DoNotOptimize(hit.point);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastSphereMesh40k)->Unit(benchmark::kMicrosecond);

void BM_ContactStep30Projectiles(benchmark::State& state) {
  state.SetLabel("goal: time <= 200us");
  Scene scene;
  for (int i = 0; i < 30; ++i) {
    auto& p = scene.world.CreateObject("Stone");
    float a = static_cast<float>(i) * 0.21f;
    p.GetPlacement().SetPosition({7 * std::cos(a), 7 * std::sin(a * 2), 7 * std::sin(a)});  // close, not touching
    p.AddComponent<engine::SphereCollider>().radius = 0.5f;
    p.AddComponent<engine::Rigidbody>();
  }
  for (auto _ : state) engine::Physics::FindContacts();
}
BENCHMARK(BM_ContactStep30Projectiles)->Unit(benchmark::kMicrosecond);

}  // namespace

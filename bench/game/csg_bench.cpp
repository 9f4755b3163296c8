// Mesh booleans: a 2,000-triangle sphere minus an 80-triangle sphere at once, the same subtraction of a
// 20,480-triangle sphere minus a box (its tree is a chain as deep as the sphere has triangles), and the carving
// prototype's thirty frame-stepped runs (a box carved by a small ball drifting at its corner; the object's
// polygons multiply with each run, as each run cuts the pieces of the last). Each reports its time and the polygon and vertex counts of the result.
// There is no outside library doing the same work to compare with here: the numbers are absolute.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/csg/csg.h"
#include "game/csg_manager.h"

namespace {

using Holvane::CSG::CSG;
using Holvane::CSG::Model;

// A latitude-longitude sphere: 2 * slices * (stacks - 1) triangles (40 x 26 gives 2,000).
std::shared_ptr<engine::Mesh> LatLongSphere(int slices, int stacks, float radius) {
  std::vector<engine::Vector3> v;
  v.push_back({0, radius, 0});
  for (int i = 1; i < stacks; ++i) {
    const float phi = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(stacks);
    for (int j = 0; j < slices; ++j) {
      const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(slices);
      v.push_back({radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi), radius * std::sin(phi) * std::sin(theta)});
    }
  }
  v.push_back({0, -radius, 0});
  const int bottom = static_cast<int>(v.size()) - 1;
  auto ring = [slices](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
  std::vector<std::int32_t> t;
  for (int j = 0; j < slices; ++j) t.insert(t.end(), {0, ring(1, j + 1), ring(1, j)});
  for (int i = 1; i + 1 < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      t.insert(t.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j)});
      t.insert(t.end(), {ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j)});
    }
  }
  for (int j = 0; j < slices; ++j) t.insert(t.end(), {bottom, ring(stacks - 1, j), ring(stacks - 1, j + 1)});
  auto mesh = std::make_shared<engine::Mesh>("LatLongSphere");
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  return mesh;
}

Model ModelOf(std::shared_ptr<engine::Mesh> mesh, engine::Vector3 at) {
  engine::World world;
  auto& o = world.CreateObject("o");
  o.GetPlacement().SetPosition(at);
  o.AddComponent<engine::MeshFilter>().SetSharedMesh(std::move(mesh));
  return Model(o);
}

void Report(benchmark::State& state, const Model& input, const Model& result) {
  std::size_t tris = 0;
  for (const auto& l : result.m_Indices) tris += l.size() / 3;
  state.counters["input_polygons"] = static_cast<double>(input.ToPolygons().size());
  state.counters["result_triangles"] = static_cast<double>(tris);
  state.counters["result_vertices"] = static_cast<double>(result.m_Vertices.size());
}

void BM_SphereMinusSphere(benchmark::State& state) {
  const Model a = ModelOf(LatLongSphere(40, 26, 1), {});
  const Model b = ModelOf(engine::MakeSphereMesh(1, 0.5f), {0.8f, 0.2f, 0});
  std::optional<Model> r;
  for (auto _ : state) {
    r = CSG::Subtract(a, b);
    benchmark::DoNotOptimize(r);
  }
  if (r) Report(state, a, *r);
}
BENCHMARK(BM_SphereMinusSphere)->Unit(benchmark::kMillisecond);

void BM_DeepSphereMinusBox(benchmark::State& state) {
  const Model a = ModelOf(engine::MakeSphereMesh(5, 1), {});
  const Model b = ModelOf(engine::MakeCubeMesh(1), {1, 1, 1});
  std::optional<Model> r;
  for (auto _ : state) {
    r = CSG::Subtract(a, b);
    benchmark::DoNotOptimize(r);
  }
  if (r) Report(state, a, *r);
}
BENCHMARK(BM_DeepSphereMinusBox)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CarvingPrototype(benchmark::State& state) {
  std::int64_t frames = 0;
  std::size_t tris = 0, verts = 0;
  for (auto _ : state) {
    engine::World world;
    auto& main = world.CreateObject("main");
    main.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeCubeMesh(1));
    auto& sub = world.CreateObject("sub");
    sub.GetPlacement().SetPosition({0.5f, 0.5f, 0.5f});
    sub.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeSphereMesh(1, 0.3f));
    game::CSGManager::MainPlanet = &main;
    game::CSGManager::SubtrahendObj = &sub;
    auto& manager = world.CreateObject("csg").AddComponent<game::CSGManager>();
    frames = 0;
    while (manager.Replacements() < game::CSGManager::kCarvings && frames < 10'000'000) {
      world.Step(1.0f / 30);
      ++frames;
    }
    const auto& mesh = game::CSGManager::MainPlanet.Get()->GetComponent<engine::MeshFilter>()->SharedMesh();
    tris = static_cast<std::size_t>(mesh->TriangleCount());
    verts = static_cast<std::size_t>(mesh->VertexCount());
    game::CSGManager::MainPlanet = nullptr;
    game::CSGManager::SubtrahendObj = nullptr;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["result_triangles"] = static_cast<double>(tris);
  state.counters["result_vertices"] = static_cast<double>(verts);
}
BENCHMARK(BM_CarvingPrototype)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

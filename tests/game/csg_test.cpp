// Mesh booleans: volumes and closedness of the three operations on boxes in the placements that matter
// (overlapping, disjoint, contained, sharing faces, empty), the split of one polygon, refused inputs, a deep tree
// walked without the call stack, and the carving prototype's replacements.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "../support/log_capture.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/csg/csg.h"
#include "game/csg_manager.h"
#include "game/planet.h"

namespace {

using engine::Vector3;
using Holvane::CSG::BooleanOp;
using Holvane::CSG::CSG;
using Holvane::CSG::EPolygonType;
using Holvane::CSG::Model;
using Holvane::CSG::Plane;
using Holvane::CSG::Polygon;
using Holvane::CSG::Vertex;

// A box of edge `size` at `center`, in world space.
Model Box(Vector3 center, float size = 1) {
  engine::World world;
  auto& o = engine::SceneObject::Create("box");
  o.GetPlacement().SetPosition(center);
  o.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeCubeMesh(size));
  return Model(o);
}

Model Sphere(int subdivisions, float radius, Vector3 center = {}) {
  engine::World world;
  auto& o = engine::SceneObject::Create("sphere");
  o.GetPlacement().SetPosition(center);
  o.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeSphereMesh(subdivisions, radius));
  return Model(o);
}

// Signed volume by the divergence theorem; positive for outward-facing triangles.
double Volume(const Model& m) {
  double v = 0;
  for (const auto& list : m.m_Indices) {
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
      Vector3 a = m.m_Vertices[list[t]].m_Position, b = m.m_Vertices[list[t + 1]].m_Position,
              c = m.m_Vertices[list[t + 2]].m_Position;
      v += static_cast<double>(engine::Dot(a, engine::Cross(b, c))) / 6.0;
    }
  }
  return v;
}

// A closed surface's area vectors sum to zero (holes and flaps leave a remainder); T-junctions from cutting do
// not disturb this test the way an edge-matching one would be disturbed.
double OpenArea(const Model& m) {
  double x = 0, y = 0, z = 0;
  for (const auto& list : m.m_Indices) {
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
      Vector3 a = m.m_Vertices[list[t]].m_Position, b = m.m_Vertices[list[t + 1]].m_Position,
              c = m.m_Vertices[list[t + 2]].m_Position;
      Vector3 n = engine::Cross(b - a, c - a);
      x += n.x * 0.5;
      y += n.y * 0.5;
      z += n.z * 0.5;
    }
  }
  return std::sqrt(x * x + y * y + z * z);
}

std::size_t Triangles(const Model& m) {
  std::size_t n = 0;
  for (const auto& l : m.m_Indices) n += l.size() / 3;
  return n;
}

struct BoxCase {
  const char* name;
  Vector3 b_center;
  float a_size, b_size;
  double union_volume, intersection_volume, difference_volume;  // difference: a - b
};

class BoxBooleans : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxBooleans, VolumesAndClosedSurfaces) {
  const BoxCase& c = GetParam();
  const Model a = Box({}, c.a_size);
  const Model b = Box(c.b_center, c.b_size);
  struct Op {
    BooleanOp op;
    double volume;
  };
  for (Op op : {Op{BooleanOp::Union, c.union_volume}, Op{BooleanOp::Intersection, c.intersection_volume},
                Op{BooleanOp::Subtraction, c.difference_volume}}) {
    SCOPED_TRACE(static_cast<int>(op.op));
    std::optional<Model> r = CSG::Perform(op.op, a, b);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(Volume(*r), op.volume, 1e-4);
    EXPECT_LT(OpenArea(*r), 1e-4);
    if (op.volume == 0) {
      EXPECT_EQ(Triangles(*r), 0u);
    }
    // The mesh written back holds the same triangles.
    auto mesh = r->mesh();
    EXPECT_EQ(static_cast<std::size_t>(mesh->TriangleCount()), Triangles(*r));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, BoxBooleans,
    ::testing::Values(BoxCase{"Overlapping", {0.5f, 0.5f, 0.5f}, 1, 1, 1.875, 0.125, 0.875},
                      BoxCase{"Disjoint", {3, 0, 0}, 1, 1, 2, 0, 1},
                      BoxCase{"Contained", {0.1f, 0, 0}, 1, 0.5f, 1, 0.125, 0.875},
                      BoxCase{"Container", {}, 0.5f, 1, 1, 0.125, 0},
                      BoxCase{"TouchingFace", {1, 0, 0}, 1, 1, 2, 0, 1},
                      BoxCase{"SharedFacesHalfOverlap", {0.5f, 0, 0}, 1, 1, 1.5, 0.5, 0.5},
                      BoxCase{"Identical", {}, 1, 1, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CSGEmpty, AnEmptyMeshIsTheEmptySolid) {
  const Model cube = Box({});
  const Model empty;
  struct Case {
    BooleanOp op;
    const Model* lhs;
    const Model* rhs;
    double volume;
  };
  for (Case c : {Case{BooleanOp::Union, &empty, &cube, 1}, Case{BooleanOp::Union, &cube, &empty, 1},
                 Case{BooleanOp::Subtraction, &cube, &empty, 1}, Case{BooleanOp::Subtraction, &empty, &cube, 0},
                 Case{BooleanOp::Intersection, &cube, &empty, 0}, Case{BooleanOp::Intersection, &empty, &cube, 0},
                 Case{BooleanOp::Union, &empty, &empty, 0}}) {
    auto r = CSG::Perform(c.op, *c.lhs, *c.rhs);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(Volume(*r), c.volume, 1e-5);
  }
}

TEST(CSGPerform, AValueOutsideTheThreeOperationsGivesNone) {
  const Model cube = Box({});
  EXPECT_FALSE(CSG::Perform(static_cast<BooleanOp>(7), cube, cube).has_value());
}

Vertex At(float x, float y, float z) {
  Vertex v;
  v.set_position({x, y, z});
  return v;
}

TEST(CSGSplit, CoplanarPolygonsGoToTheSideTheyFace) {
  const Plane plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});  // z = 0, normal +z
  // Within the tolerance of the plane, facing +z, then facing -z.
  const Polygon up({At(0, 0, 1e-6f), At(1, 0, 0), At(0, 1, -1e-6f)}, nullptr);
  const Polygon down({At(0, 0, 0), At(0, 1, 0), At(1, 0, 0)}, nullptr);
  std::vector<Polygon> cf, cb, f, b;
  EXPECT_EQ(plane.SplitPolygon(up, cf, cb, f, b), EPolygonType::Coplanar);
  EXPECT_EQ(plane.SplitPolygon(down, cf, cb, f, b), EPolygonType::Coplanar);
  EXPECT_EQ(cf.size(), 1u);
  EXPECT_EQ(cb.size(), 1u);
  EXPECT_TRUE(f.empty() && b.empty());
}

TEST(CSGSplit, ASpanningTriangleThroughAVertexGivesTwoTriangles) {
  const Plane plane({0, 0, 0}, {0, 1, 0}, {0, 0, 1});  // x = 0
  Vertex l = At(-1, 0, 0), r = At(1, 0, 0), on = At(0, 1, 0);
  l.set_uv0({0, 0});
  r.set_uv0({1, 0});
  on.set_uv0({0.5f, 1});
  const Polygon tri({l, r, on}, nullptr);
  std::vector<Polygon> cf, cb, f, b;
  EXPECT_EQ(plane.SplitPolygon(tri, cf, cb, f, b), EPolygonType::Spanning);
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(f[0].vertices.size(), 3u);
  EXPECT_EQ(b[0].vertices.size(), 3u);
  // The crossing vertex is mixed halfway, texture coordinates included.
  bool found = false;
  for (const Vertex& v : f[0].vertices) {
    if (v.m_Position == Vector3{0, 0, 0}) {
      found = true;
      EXPECT_TRUE(v.hasUV0());
      EXPECT_FLOAT_EQ(v.uv0().x, 0.5f);
    }
  }
  EXPECT_TRUE(found);
}

TEST(CSGSplit, SmallTrianglesOnACurveAreNotTakenForCoplanar) {
  // 5,120 triangles on a ball of radius 0.5: each is tiny, and its neighbours bend away from its plane by less
  // than a hundredth. A sphere minus a box through its centre keeps about half the ball.
  const Model ball = Sphere(4, 0.5f);
  const Model half = Box({0, 0, 1}, 2);  // covers z > 0
  auto r = CSG::Subtract(ball, half);
  ASSERT_TRUE(r.has_value());
  const double ball_volume = Volume(ball);
  EXPECT_NEAR(Volume(*r), ball_volume / 2, ball_volume * 0.01);
  EXPECT_LT(OpenArea(*r), 1e-3);
}

TEST(CSGInput, RefusedMeshesGiveNoneAndAnError) {
  testing_support::LogCapture log;
  const Model cube = Box({});
  Model flat;  // three triangles, none with an area
  for (int i = 0; i < 3; ++i) flat.m_Vertices.push_back(At(static_cast<float>(i), 0, 0));
  flat.m_Indices.push_back({0, 1, 2, 0, 2, 1, 1, 1, 1});
  flat.m_Materials.push_back(nullptr);
  Model nan = cube;
  nan.m_Vertices[0].m_Position.x = std::numeric_limits<float>::quiet_NaN();
  Model broken = cube;  // an index naming no vertex
  broken.m_Indices[0].push_back(9999);
  broken.m_Indices[0].push_back(0);
  broken.m_Indices[0].push_back(1);

  EXPECT_FALSE(CSG::Union(cube, flat).has_value());
  EXPECT_FALSE(CSG::Subtract(nan, cube).has_value());
  EXPECT_EQ(log.Errors().size(), 2u);
  // A bad triangle among good ones is left out with a warning.
  auto r = CSG::Union(broken, Box({3, 0, 0}));
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(Volume(*r), 2, 1e-4);
  EXPECT_TRUE(log.Contains("left out"));
}

TEST(CSGInput, AnObjectWithoutAMeshGivesNone) {
  testing_support::LogCapture log;
  engine::World world;
  auto& bare = engine::SceneObject::Create("bare");
  auto& cube = engine::SceneObject::Create("cube");
  cube.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::MakeCubeMesh());
  EXPECT_FALSE(CSG::Intersect(bare, cube).has_value());
  EXPECT_TRUE(log.Contains("bare has no mesh"));
  EXPECT_THROW(Model(nullptr, {}, &cube.GetPlacement()), std::invalid_argument);
  EXPECT_THROW(Model(engine::MakeCubeMesh().get(), {}, nullptr), std::invalid_argument);
}

TEST(CSGModel, WorldSpaceMaterialsAndSkippedSubMeshes) {
  engine::World world;
  auto& o = engine::SceneObject::Create("o");
  o.GetPlacement().SetPosition({10, 0, 0});
  auto mesh = engine::MakeCubeMesh();
  mesh->SetSubMeshCount(2);
  std::vector<std::int32_t> line{0, 1};
  ASSERT_TRUE(mesh->SetIndices(line, engine::MeshTopology::Lines, 1));
  o.AddComponent<engine::MeshFilter>().SetSharedMesh(mesh);
  auto red = std::make_shared<engine::Material>("red");
  o.AddComponent<engine::MeshRenderer>().SetSharedMaterials({red});
  Model m(o);
  EXPECT_EQ(m.m_Indices.size(), 1u);  // the line list is dropped
  EXPECT_NEAR(m.m_Vertices[0].m_Position.x, mesh->Vertices()[0].x + 10, 1e-5);
  // A result keeps the material of the polygons it came from.
  auto r = CSG::Union(m, Box({}));
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->m_Materials.size(), 2u);
  EXPECT_EQ(r->m_Materials[0], red);
  EXPECT_EQ(r->m_Materials[1], nullptr);
}

// Runs `work` on a thread with a stack of `bytes`.
void OnSmallStack(std::size_t bytes, std::function<void()> work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(CSGDepth, ADeepTreeIsWalkedWithoutTheCallStack) {
  // Every triangle of a convex mesh lies behind every other's plane, so its tree is a chain as deep as the
  // mesh has triangles (5,120 here): a recursive walk would need that many frames, far more than the 256 KiB
  // stack this runs on. (The 20,480-triangle ball is in the benchmarks: its chain costs seconds to build.)
  const Model ball = Sphere(4, 1);
  const double ball_volume = Volume(ball);
  std::optional<Model> r;
  OnSmallStack(256 * 1024, [&] { r = CSG::Subtract(ball, Box({1, 1, 1}, 1)); });
  ASSERT_TRUE(r.has_value());
  EXPECT_GT(Triangles(*r), 5000u);
  // The box takes the corner x, y, z > 0.5 of the ball: about 0.0019 of it.
  EXPECT_NEAR(Volume(*r), ball_volume - 0.0019, 0.0003);
  EXPECT_LT(OpenArea(*r), 1e-3);
}

class CSGManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::CSGManager::MainPlanet = nullptr;
    game::CSGManager::SubtrahendObj = nullptr;
  }
  void TearDown() override { SetUp(); }
  engine::SceneObject& Make(const char* name, std::shared_ptr<engine::Mesh> mesh, Vector3 at) {
    auto& o = engine::SceneObject::Create(name);
    o.GetPlacement().SetPosition(at);
    o.AddComponent<engine::MeshFilter>().SetSharedMesh(std::move(mesh));
    return o;
  }
  engine::World world;
  testing_support::LogCapture log;
};

TEST_F(CSGManagerTest, ThirtyRunsReplaceTheCarvedObjectThirtyTimes) {
  engine::Ref<engine::SceneObject> main = &Make("main", engine::MakeCubeMesh(1), {});
  auto& sub = Make("sub", engine::MakeCubeMesh(0.3f), {0.5f, 0.5f, 0.5f});
  game::CSGManager::MainPlanet = main;
  game::CSGManager::SubtrahendObj = &sub;
  auto& manager = engine::SceneObject::Create("csg").AddComponent<game::CSGManager>();
  for (int i = 0; i < 20000 && manager.Replacements() < game::CSGManager::kCarvings; ++i) world.Step(1.0f / 30);
  EXPECT_EQ(manager.Replacements(), game::CSGManager::kCarvings);
  world.Step(1.0f / 30);
  EXPECT_EQ(main.Get(), nullptr);  // destroyed by the first replacement
  ASSERT_NE(game::CSGManager::MainPlanet.Get(), nullptr);
  EXPECT_EQ(game::CSGManager::MainPlanet.Get(), manager.composite.Get());
  // The carved corner is gone (0.15^3 of it), the rest stays.
  Model result(*game::CSGManager::MainPlanet.Get());
  EXPECT_NEAR(Volume(result), 1 - 0.15 * 0.15 * 0.15, 2e-3);
  EXPECT_TRUE(log.Contains("此次处理多边形数量:"));
  // Meanwhile the subtrahend drifted along its forward axis at 0.01 a second.
  EXPECT_GT(sub.GetPlacement().Position().z, 0.5f);
  EXPECT_LT(sub.GetPlacement().Position().z, 0.5f + 0.01f * 20000 / 30);
}

TEST_F(CSGManagerTest, NothingToDoUntilBothObjectsAreSetAndTheLivePlanetIsRefused) {
  auto& manager = engine::SceneObject::Create("csg").AddComponent<game::CSGManager>();
  world.Step(1.0f / 30);
  EXPECT_EQ(manager.Replacements(), 0);
  auto& planet = Make("Earth", engine::MakeSphereMesh(2, 0.5f), {});
  planet.SetTag("Planet");
  game::CSGManager::MainPlanet = &planet;
  game::CSGManager::SubtrahendObj = &Make("sub", engine::MakeCubeMesh(0.3f), {0.5f, 0, 0});
  EXPECT_FALSE(manager.DoBooleanOperation(game::BoolOp::SubtractLR));
  world.Step(1.0f / 30);
  EXPECT_FALSE(planet.IsDestroyed());
  EXPECT_TRUE(log.Contains("refusing to carve the live planet"));
}

TEST_F(CSGManagerTest, OperationsAtOnce) {
  auto& main = Make("main", engine::MakeCubeMesh(1), {});
  auto& sub = Make("sub", engine::MakeCubeMesh(1), {0.5f, 0, 0});
  game::CSGManager::MainPlanet = &main;
  game::CSGManager::SubtrahendObj = &sub;
  auto& host = engine::SceneObject::Create("csg");
  host.SetActive(false);  // no start: no carving routine
  auto& manager = host.AddComponent<game::CSGManager>();
  struct Case {
    game::BoolOp op;
    double volume;
  };
  for (Case c : {Case{game::BoolOp::Union, 1.5}, Case{game::BoolOp::Intersect, 0.5}}) {
    // Each run replaces the carved object: put a fresh one back.
    game::CSGManager::MainPlanet = &Make("main", engine::MakeCubeMesh(1), {});
    ASSERT_TRUE(manager.DoBooleanOperation(c.op));
    EXPECT_NEAR(Volume(Model(*manager.composite.Get())), c.volume, 1e-4);
  }
}

}  // namespace

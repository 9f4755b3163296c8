// Meshes: attribute and index checks, normals, bounds, the procedural shapes, and the per-instance copies of the
// mesh filter.

#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../support/log_capture.h"
#include "engine/base/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/reflect/register_types.h"
#include "engine/scene/world.h"

namespace {

using engine::Mesh;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Two triangles folded along the x axis: one in the floor (area 2), one standing up (area 0.5).
std::shared_ptr<Mesh> FoldedMesh(bool split) {
  auto mesh = std::make_shared<Mesh>("Fold");
  Mesh& m = *mesh;
  std::vector<Vector3> v = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<std::int32_t> tri = split ? std::vector<std::int32_t>{0, 2, 1, 3, 5, 4}
                                        : std::vector<std::int32_t>{0, 2, 1, 0, 5, 4};
  m.SetVertices(v);
  EXPECT_TRUE(m.SetTriangles(tri));
  return mesh;
}

TEST(MeshTest, NormalsAreAreaWeightedAndSplitVerticesKeepTheirOwn) {
  auto shared_mesh = FoldedMesh(false);
  Mesh& shared = *shared_mesh;
  shared.RecalculateNormals();
  // Floor face: (0,0,2)-(0,0,0) x (2,0,0)-(0,0,0) = (0, 4, 0); wall face: (0,1,0) x (1,0,0) = (0, 0, -1).
  ExpectNear(shared.Normals()[0], Vector3{0, 4, -1}.Normalized());  // shared corner: weighted 4 : 1
  ExpectNear(shared.Normals()[2], {0, 1, 0});
  ExpectNear(shared.Normals()[5], {0, 0, -1});
  ExpectNear(shared.Normals()[3], {0, 0, 0});  // used by no face

  auto split_mesh = FoldedMesh(true);
  Mesh& split = *split_mesh;
  split.RecalculateNormals();
  ExpectNear(split.Normals()[0], {0, 1, 0});
  ExpectNear(split.Normals()[3], {0, 0, -1});
}

TEST(MeshTest, SphereNormalsPointOutwardsAndMatchTheGeneratedOnes) {
  auto sphere = engine::MakeSphereMesh(2, 3.0f);
  ASSERT_EQ(sphere->VertexCount(), 10 * 16 + 2);
  ASSERT_EQ(sphere->TriangleCount(), 20 * 16);
  std::vector<Vector3> generated(sphere->Normals().begin(), sphere->Normals().end());
  sphere->RecalculateNormals();
  for (int i = 0; i < sphere->VertexCount(); ++i) {
    Vector3 n = sphere->Normals()[i];
    EXPECT_GT(engine::Dot(n, sphere->Vertices()[i].Normalized()), 0.99f) << i;
    EXPECT_GT(engine::Dot(n, generated[i]), 0.99f) << i;
  }
  ExpectNear(sphere->GetBounds().extents, {3, 3, 3}, 1e-4f);
  EXPECT_EQ(engine::MakeSphereMesh(6)->VertexCount(), 40962);
}

TEST(MeshTest, CubeAndQuadFaceOutwards) {
  for (const auto& mesh : {engine::MakeCubeMesh(2), engine::MakeQuadMesh(2)}) {
    auto before = std::vector<Vector3>(mesh->Normals().begin(), mesh->Normals().end());
    mesh->RecalculateNormals();
    for (int i = 0; i < mesh->VertexCount(); ++i) ExpectNear(mesh->Normals()[i], before[i]);
  }
  ExpectNear(engine::MakeQuadMesh()->Normals()[0], {0, 0, -1});  // towards a camera looking along +z
}

TEST(MeshTest, WritesThatDoNotFitAreRefused) {
  testing_support::LogCapture log;
  Mesh m("Bad");
  m.SetVertices(std::vector<Vector3>(3));
  struct Case {
    const char* what;
    std::vector<std::int32_t> indices;
    engine::MeshTopology topology;
    int submesh;
  };
  const Case cases[] = {
      {"index past the vertices", {0, 1, 3}, engine::MeshTopology::Triangles, 0},
      {"negative index", {0, -1, 2}, engine::MeshTopology::Triangles, 0},
      {"count not a multiple of three", {0, 1}, engine::MeshTopology::Triangles, 0},
      {"quad count", {0, 1, 2}, engine::MeshTopology::Quads, 0},
      {"sub-mesh beyond the next", {0, 1, 2}, engine::MeshTopology::Triangles, 2},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(m.SetIndices(c.indices, c.topology, c.submesh)) << c.what;
    EXPECT_EQ(m.SubMeshCount(), 0) << c.what;
  }
  EXPECT_FALSE(m.SetNormals(std::vector<Vector3>(2)));
  EXPECT_TRUE(m.Normals().empty());
  EXPECT_FALSE(m.SetUv(2, std::vector<engine::Vector2>(3)));  // channel 2 is 4D
  EXPECT_EQ(log.Errors().size(), std::size(cases) + 2);
  EXPECT_THROW(m.GetSubMesh(0), engine::Exception);

  // Shrinking the vertices drops what no longer fits.
  ASSERT_TRUE(m.SetTriangles(std::vector<std::int32_t>{0, 1, 2}));
  ASSERT_TRUE(m.SetNormals(std::vector<Vector3>(3)));
  m.SetVertices(std::vector<Vector3>(2));
  EXPECT_TRUE(m.Normals().empty());
  EXPECT_TRUE(m.GetIndices(0).empty());
  m.RecalculateNormals();  // nothing left to read out of range
}

TEST(MeshTest, SubMeshesTopologiesVersionsAndClear) {
  Mesh m("Parts");
  m.SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  auto v0 = m.VertexVersion();
  ASSERT_TRUE(m.SetTriangles(std::vector<std::int32_t>{0, 1, 2}, 0));
  ASSERT_TRUE(m.SetIndices(std::vector<std::int32_t>{0, 1, 2, 3}, engine::MeshTopology::Quads, 1));
  ASSERT_TRUE(m.SetIndices(std::vector<std::int32_t>{0, 1}, engine::MeshTopology::Lines, 2));
  EXPECT_EQ(m.SubMeshCount(), 3);
  EXPECT_EQ(m.GetTopology(1), engine::MeshTopology::Quads);
  EXPECT_EQ(m.GetTriangles(1), (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(m.Triangles().size(), 9u);  // lines are no triangles
  EXPECT_EQ(m.VertexVersion(), v0);
  m.RecalculateNormals();
  EXPECT_GT(m.VertexVersion(), v0);
  auto i0 = m.IndexVersion();
  m.SetSubMeshCount(1);
  EXPECT_GT(m.IndexVersion(), i0);
  m.Clear();
  EXPECT_EQ(m.VertexCount(), 0);
  EXPECT_EQ(m.SubMeshCount(), 0);
  EXPECT_EQ(m.Name(), "Parts");
}

TEST(MeshTest, BuiltinMeshesAreSharedWhileHeld) {
  auto a = engine::BuiltinMesh("Sphere", 2, 1);
  auto b = engine::BuiltinMesh("Sphere", 2, 1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, engine::BuiltinMesh("Sphere", 3, 1));
  EXPECT_EQ(engine::BuiltinMesh("Teapot"), nullptr);
}

TEST(MeshFilterTest, OwnMeshIsACopyMadeOnFirstUse) {
  engine::World world;
  auto& o = world.CreateObject("Planet");
  auto& filter = o.AddComponent<engine::MeshFilter>();
  auto shared = engine::MakeSphereMesh(1);
  filter.SetSharedMesh(shared);
  EXPECT_FALSE(filter.HasOwnMesh());
  const auto own = filter.GetMesh();
  EXPECT_NE(own, shared);
  EXPECT_EQ(filter.GetMesh(), own);  // copied once
  EXPECT_EQ(filter.SharedMesh(), own);
  std::vector<Vector3> moved(own->Vertices().begin(), own->Vertices().end());
  moved[0] = {9, 9, 9};
  own->SetVertices(moved);
  EXPECT_NE(shared->Vertices()[0], (Vector3{9, 9, 9}));
}

TEST(MeshFilterTest, TemplatesAskForABuiltinSphereByName) {
  engine::RegisterEngineTypes();
  engine::World world;
  std::string error;
  auto tmpl = engine::ObjectTemplate::Parse(R"({"name": "Ball", "components": [
      {"type": "MeshFilter", "fields": {"builtinMesh": "Sphere", "subdivisions": 3, "radius": 2}},
      {"type": "MeshRenderer"}]})", &error);
  ASSERT_TRUE(tmpl) << error;
  auto& a = tmpl->Instantiate();
  auto& b = tmpl->Instantiate();
  auto* fa = a.GetComponent<engine::MeshFilter>();
  ASSERT_TRUE(fa && fa->SharedMesh());
  EXPECT_EQ(fa->SharedMesh()->VertexCount(), 642);
  EXPECT_EQ(fa->SharedMesh(), b.GetComponent<engine::MeshFilter>()->SharedMesh());
  // Dents in one instance's own mesh leave the other alone.
  EXPECT_NE(fa->GetMesh(), b.GetComponent<engine::MeshFilter>()->SharedMesh());
}

}  // namespace

namespace {

// Bit-for-bit equality of two vertex arrays (MoveVertices promises the whole recompute's very numbers).
void ExpectSameArrays(std::span<const Vector3> a, std::span<const Vector3> b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_TRUE(a[i] == b[i]) << "vertex " << i << ": " << a[i].x << "," << a[i].y << "," << a[i].z << " vs " << b[i].x
                              << "," << b[i].y << "," << b[i].z;
}

// Moves a few vertices of `moving` and of `whole` alike: `moving` through MoveVertices, `whole` through the
// full upload and recompute.
void MoveBoth(Mesh& moving, Mesh& whole, std::vector<Vector3>& positions, const std::vector<std::int32_t>& moved,
              Vector3 by) {
  for (std::int32_t i : moved) positions[static_cast<std::size_t>(i)] += by;
  moving.MoveVertices(positions, moved);
  whole.SetVertices(positions);
  whole.RecalculateNormals();
}

}  // namespace

TEST(MeshMoveVertices, GivesTheWholeRecomputesNormalsAndBounds) {
  auto whole = engine::MakeSphereMesh(3, 2);
  auto moving = whole->Clone();
  std::vector<Vector3> positions(whole->Vertices().begin(), whole->Vertices().end());
  whole->RecalculateNormals();
  moving->RecalculateNormals();
  // Frames of dents: a patch, a single vertex, a vertex on the bounds (the box must shrink), an empty move.
  const std::vector<std::vector<std::int32_t>> frames = {{5, 6, 7, 40, 41, 42, 100}, {3}, {0, 1, 2, 3, 4}, {}, {641}};
  int f = 0;
  for (const auto& moved : frames) {
    std::vector<std::int32_t> fit;
    for (std::int32_t i : moved)
      if (i < whole->VertexCount()) fit.push_back(i);
    MoveBoth(*moving, *whole, positions, fit, Vector3{0.01f * static_cast<float>(++f), -0.3f, 0.2f});
    ExpectSameArrays(moving->Vertices(), whole->Vertices());
    ExpectSameArrays(moving->Normals(), whole->Normals());
    EXPECT_EQ(moving->GetBounds(), whole->GetBounds()) << "frame " << f;
  }
  // An extreme vertex moved inwards: the bounds shrink as a recompute would have them.
  const auto top = static_cast<std::int32_t>(std::max_element(positions.begin(), positions.end(), [](Vector3 a, Vector3 b) {
                                               return a.y < b.y;
                                             }) - positions.begin());
  MoveBoth(*moving, *whole, positions, {top}, Vector3{0, -1, 0});
  EXPECT_EQ(moving->GetBounds(), whole->GetBounds());
  ExpectSameArrays(moving->Normals(), whole->Normals());
}

TEST(MeshMoveVertices, FallsBackToTheWholeRecomputeWhenNormalsAreNotItsOwn) {
  // Normals written from outside (the generated sphere's), or positions written since: a move recomputes all.
  auto mesh = engine::MakeSphereMesh(2, 1);
  auto reference = mesh->Clone();
  std::vector<Vector3> positions(mesh->Vertices().begin(), mesh->Vertices().end());
  positions[0] += Vector3{0.1f, 0, 0};
  positions[50] += Vector3{0, 0.1f, 0};  // not listed: only a whole recompute sees it
  const auto before = mesh->VertexVersion();
  mesh->MoveVertices(positions, std::vector<std::int32_t>{0});
  reference->SetVertices(positions);
  reference->RecalculateNormals();
  ExpectSameArrays(mesh->Vertices(), reference->Vertices());
  ExpectSameArrays(mesh->Normals(), reference->Normals());
  EXPECT_GT(mesh->VertexVersion(), before);

  // Listed indices out of range or a count that differs also take the whole path (no out-of-range write).
  positions[1] += Vector3{0, 0, 0.1f};
  mesh->MoveVertices(positions, std::vector<std::int32_t>{1, -4, 100000});
  reference->SetVertices(positions);
  reference->RecalculateNormals();
  ExpectSameArrays(mesh->Normals(), reference->Normals());
  positions.pop_back();
  mesh->MoveVertices(positions, std::vector<std::int32_t>{1});
  EXPECT_EQ(mesh->VertexCount(), static_cast<int>(positions.size()));
}

TEST(MeshMoveVertices, QuadsAndDegenerateFacesSumAsTheWholeRecomputeDoes) {
  // A quad strip plus a triangle that names one vertex twice: every corner counts, in the same order.
  Mesh whole("Strip");
  std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0.5f}, {2, 1, 0.5f}};
  whole.SetVertices(positions);
  ASSERT_TRUE(whole.SetIndices(std::vector<std::int32_t>{0, 1, 2, 3, 1, 4, 5, 2}, engine::MeshTopology::Quads, 0));
  ASSERT_TRUE(whole.SetIndices(std::vector<std::int32_t>{4, 4, 5, 0, 2, 5}, engine::MeshTopology::Triangles, 1));
  auto moving = whole.Clone();
  whole.RecalculateNormals();
  moving->RecalculateNormals();
  MoveBoth(*moving, whole, positions, {4}, Vector3{0.25f, 0.1f, -0.7f});
  MoveBoth(*moving, whole, positions, {1, 2}, Vector3{0, 0, 0.3f});
  ExpectSameArrays(moving->Normals(), whole.Normals());
}

namespace {

// The box the plain loop over the positions finds: from the first vertex on, lo = (p < lo) ? p : lo and
// hi = (hi < p) ? p : hi per component.
engine::Bounds PlainBounds(const std::vector<Vector3>& p) {
  Vector3 lo = p[0], hi = p[0];
  for (const Vector3& q : p) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
  return engine::Bounds::FromMinMax(lo, hi);
}

bool SameBits(const engine::Bounds& a, const engine::Bounds& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The bounds are the plain loop's to the bit, whatever the count (the loop takes four vertices at a time),
// with values that are not numbers (first or later) and corners at zero of either sign.
TEST(MeshBounds, AreThePlainLoopsToTheBit) {
  const float nan = std::nanf("");
  std::vector<Vector3> cloud;
  for (int i = 0; i < 23; ++i) cloud.push_back({std::sin(i * 1.3f) * 5, std::cos(i * 0.7f) * 3 + 1, i * 0.25f - 2});
  struct Case {
    const char* name;
    std::vector<Vector3> positions;
  };
  std::vector<Case> cases = {
      {"one", {{1, 2, 3}}},
      {"three", {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}}},
      {"cloud", cloud},
      {"cloud_of_twenty", std::vector<Vector3>(cloud.begin(), cloud.begin() + 20)},
      {"not_a_number_later", cloud},
      {"not_a_number_first", cloud},
      {"zeros_of_both_signs", {{1, 1, 1}, {0.0f, 2, 2}, {-0.0f, 3, 3}, {2, 0.0f, 4}, {3, -0.0f, 5}, {4, 4, -0.0f}, {5, 5, 0.0f}}},
      {"negative_zero_first", {{-0.0f, -0.0f, 1}, {0.0f, 0.0f, 2}, {1, 1, 3}, {2, 2, 4}, {0.0f, -0.0f, 5}}},
  };
  cases[4].positions[9] = {nan, 1, nan};
  cases[5].positions[0] = {nan, 0, 1};
  for (const Case& c : cases) {
    Mesh mesh("Box");
    mesh.SetVertices(c.positions);
    EXPECT_TRUE(SameBits(mesh.GetBounds(), PlainBounds(c.positions))) << c.name;
  }
}

// Physics: rays against spheres, boxes and meshes; collision enter on new contacts, dispatched from a snapshot.

#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/math/random.h"
#include "engine/physics/triangle_tree.h"
#include "engine/scene/world.h"

namespace {

using engine::Collider;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::SceneObject;
using engine::Vector3;

class PhysicsTest : public ::testing::Test {
 protected:
  SceneObject& Ball(const char* name, Vector3 at, float radius) {
    auto& o = world.CreateObject(name);
    o.GetPlacement().SetPosition(at);
    o.AddComponent<engine::SphereCollider>().radius = radius;
    return o;
  }
  SceneObject& Crate(const char* name, Vector3 at, Vector3 size, engine::Quaternion rot = {}) {
    auto& o = world.CreateObject(name);
    o.GetPlacement().SetPosition(at);
    o.GetPlacement().SetRotation(rot);
    o.AddComponent<engine::BoxCollider>().size = size;
    return o;
  }
  // A planet: a sphere mesh of radius `radius` with a mesh collider over its filter's mesh.
  SceneObject& Planet(const char* name, Vector3 at, float radius, int subdivisions = 3) {
    auto& o = world.CreateObject(name);
    o.SetTag("Planet");
    o.GetPlacement().SetPosition(at);
    auto& filter = o.AddComponent<engine::MeshFilter>();
    filter.SetSharedMesh(engine::MakeSphereMesh(subdivisions, radius));
    o.AddComponent<engine::MeshCollider>();
    return o;
  }
  void Frame() { world.Step(1.0f / 30); }

  engine::World world;
};

TEST_F(PhysicsTest, RaysHitTheNearestSurfaceWithinTheirReach) {
  Ball("ball", {0, 0, 10}, 1);
  Crate("crate", {5, 0, 10}, {2, 2, 2});
  Crate("turned", {-5, 0, 10}, {2, 2, 2}, engine::Quaternion::Euler(0, 45, 0));
  Planet("planet", {0, 0, 40}, 5);
  auto& far_ball = Ball("far", {0, 0, 60}, 1);
  far_ball.SetLayer(Physics::kIgnoreRaycastLayer);

  struct Case {
    const char* what;
    Ray ray;
    float reach;
    const char* hit;  // nullptr: no hit
    float distance;
    Vector3 normal;
  };
  const float inf = Physics::kInfinity;
  const float diag = std::sqrt(2.0f);  // the turned crate's corner points at the ray
  const Case cases[] = {
      {"sphere front", Ray({0, 0, 0}, {0, 0, 1}), inf, "ball", 9, {0, 0, -1}},
      {"sphere within reach", Ray({0, 0, 0}, {0, 0, 1}), 9.5f, "ball", 9, {0, 0, -1}},
      {"sphere beyond reach", Ray({0, 0, 0}, {0, 0, 1}), 8.5f, nullptr, 0, {}},
      {"sphere missed sideways", Ray({0, 6, 0}, {0, 0, 1}), inf, nullptr, 0, {}},
      {"from inside the sphere", Ray({0, 0, 10}, {0, 0, 1}), 20, nullptr, 0, {}},
      {"pointing away", Ray({0, 0, 0}, {0, 0, -1}), inf, nullptr, 0, {}},
      {"box face", Ray({5, 0, 0}, {0, 0, 1}), inf, "crate", 9, {0, 0, -1}},
      {"box from the side", Ray({10, 0, 10}, {-1, 0, 0}), inf, "crate", 4, {1, 0, 0}},
      {"turned box corner", Ray({-5, 0, 0}, {0, 0, 1}), inf, "turned", 10 - diag, {}},
      {"mesh nearest of several", Ray({0, 0, 20}, {0, 0, 1}), inf, "planet", 15, {0, 0, -1}},
      {"mesh within 500", Ray({0, 0, 20}, {0, 0, 1}), 500, "planet", 15, {0, 0, -1}},
      {"mesh beyond reach", Ray({0, 0, 20}, {0, 0, 1}), 14, nullptr, 0, {}},
      {"mesh edge-on miss", Ray({0, 5.5f, 20}, {0, 0, 1}), inf, nullptr, 0, {}},
      {"ignored layer", Ray({0, 0, 50}, {0, 0, 1}), inf, nullptr, 0, {}},
      {"negative reach", Ray({0, 0, 0}, {0, 0, 1}), -1, nullptr, 0, {}},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    bool got = Physics::Raycast(c.ray, hit, c.reach);
    ASSERT_EQ(got, c.hit != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.Object()->Name(), c.hit) << c.what;
    // The mesh is a polyhedron inside the sphere: its surface lies within a little of the radius.
    const float eps = std::string(c.hit) == "planet" ? 0.15f : 1e-3f;
    EXPECT_NEAR(hit.distance, c.distance, eps) << c.what;
    EXPECT_NEAR((hit.point - c.ray.GetPoint(hit.distance)).Magnitude(), 0, 1e-3f) << c.what;
    if (c.normal.SqrMagnitude() > 0) {
      EXPECT_GT(engine::Dot(hit.normal, c.normal), 0.95f) << c.what;
    }
  }
  // The ignored layer is still hit when the mask asks for it.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 50}, {0, 0, 1}), hit, inf, ~0));
  EXPECT_EQ(hit.Object()->Name(), "far");
  // Everything along a ray, nearest first.
  auto all = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), inf, ~0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].Object()->Name(), "ball");
  EXPECT_EQ(all[1].Object()->Name(), "planet");
  EXPECT_EQ(all[2].Object()->Name(), "far");
}

TEST_F(PhysicsTest, ScaledAndTurnedMeshesAndInactiveObjects) {
  auto& planet = Planet("planet", {0, 0, 0}, 1);
  planet.GetPlacement().SetLocalScale({10, 2, 10});
  planet.GetPlacement().SetRotation(engine::Quaternion::Euler(0, 30, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 20, 0}, {0, -1, 0}), hit));
  EXPECT_NEAR(hit.point.y, 2, 0.05f);  // squashed to a height of 2
  EXPECT_GT(hit.normal.y, 0.99f);
  ASSERT_TRUE(Physics::Raycast(Ray({30, 0, 0}, {-1, 0, 0}), hit));
  EXPECT_NEAR(hit.point.x, 10, 0.3f);
  EXPECT_GE(hit.triangleIndex, 0);

  // A mirrored placement still shows its outside.
  planet.GetPlacement().SetLocalScale({-10, 2, 10});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 20, 0}, {0, -1, 0}), hit));
  EXPECT_NEAR(hit.point.y, 2, 0.05f);
  EXPECT_GT(hit.normal.y, 0.99f);

  planet.SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 20, 0}, {0, -1, 0})));
  planet.SetActive(true);
  planet.GetComponent<engine::MeshCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Ray({0, 20, 0}, {0, -1, 0})));
}

TEST_F(PhysicsTest, TheColliderKeepsTheMeshAsItWasWhenTaken) {
  auto& planet = Planet("planet", {0, 0, 0}, 5);
  auto mesh = planet.GetComponent<engine::MeshFilter>()->GetMesh();  // own copy, as a deformer takes it
  std::vector<Vector3> dented(mesh->Vertices().begin(), mesh->Vertices().end());
  for (auto& v : dented) v = v * 0.5f;
  mesh->SetVertices(dented);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -20}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.point.z, -5, 0.15f);
}

// Records each collision enter with the other object's name and the contact point.
class Recorder : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<Vector3> points;
  bool recycle_other = false;  // deactivate the other object, as the planet recycles a projectile
  bool destroy_self = false;

 protected:
  void OnCollisionEntered(const engine::Collision& c) override {
    log->push_back(Owner().Name() + "<-" + c.object->Name());
    points.push_back(c.GetContact(0).point);
    EXPECT_EQ(c.ContactCount(), 1);
    EXPECT_THROW(c.GetContact(1), engine::Exception);
    if (recycle_other) c.object->SetActive(false);
    if (destroy_self) Owner().GetWorld().Destroy(Owner());
  }
};

class ContactTest : public PhysicsTest {
 protected:
  Recorder& Record(SceneObject& o) {
    auto& r = o.AddComponent<Recorder>();
    r.log = &log;
    return r;
  }
  SceneObject& Stone(const char* name, Vector3 at) {
    auto& o = Ball(name, at, 0.5f);
    o.AddComponent<engine::Rigidbody>();
    return o;
  }
  std::vector<std::string> log;
};

TEST_F(ContactTest, EnterOncePerNewContactAndAgainAfterSeparation) {
  auto& planet = Planet("planet", {0, 0, 0}, 5);
  auto& planet_rec = Record(planet);
  auto& stone = Stone("stone", {0, 0, -8});
  Record(stone);
  Frame();
  EXPECT_TRUE(log.empty());

  stone.GetPlacement().SetPosition({0, 0, -5.3f});  // within half a unit of the surface
  Frame();
  ASSERT_EQ(log, (std::vector<std::string>{"stone<-planet", "planet<-stone"}));
  // The contact lies on the planet's surface, under the stone.
  Vector3 p = planet_rec.points[0];
  EXPECT_NEAR(p.Magnitude(), 5, 0.15f);
  EXPECT_LT(p.z, -4.8f);

  Frame();
  Frame();
  EXPECT_EQ(log.size(), 2u);  // still touching: no new enter

  stone.GetPlacement().SetPosition({0, 0, -8});
  Frame();
  stone.GetPlacement().SetPosition({0, -5.3f, 0});
  Frame();
  EXPECT_EQ(log.size(), 4u);
  EXPECT_LT(planet_rec.points.back().y, -4.8f);

  // Deactivated and taken out again while touching (a pooled projectile): a new contact.
  stone.SetActive(false);
  Frame();
  stone.SetActive(true);
  Frame();
  EXPECT_EQ(log.size(), 6u);
}

TEST_F(ContactTest, StaticCollidersDoNotTouchEachOtherAndInactiveOnesNotAtAll) {
  Planet("planet", {0, 0, 0}, 5);
  auto& ball = Ball("static", {0, 0, -5}, 1);
  Record(ball);
  auto& stone = Stone("stone", {0, 0, -5.2f});
  stone.SetActive(false);
  Record(stone);
  Frame();
  EXPECT_TRUE(log.empty());
  stone.SetActive(true);
  Frame();
  // The stone touches both the ball and the planet.
  EXPECT_EQ(std::count(log.begin(), log.end(), "static<-stone"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "stone<-planet"), 1);
}

TEST_F(ContactTest, AHandlerThatRecyclesTheProjectileOrDestroysItselfDoesNotBreakTheDispatch) {
  auto& planet = Planet("planet", {0, 0, 0}, 5);
  Record(planet).recycle_other = true;
  std::vector<SceneObject*> stones;
  for (int i = 0; i < 3; ++i) {
    auto& s = Stone(("stone" + std::to_string(i)).c_str(), {static_cast<float>(i) - 1, 0, -5.2f});
    Record(s).destroy_self = i == 1;
    stones.push_back(&s);
  }
  Frame();
  // Every stone touched the planet in the same step: each side heard of it once, and every stone was put away.
  EXPECT_EQ(log.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "stone" + std::to_string(i);
    EXPECT_EQ(std::count(log.begin(), log.end(), name + "<-planet"), 1) << name;
    EXPECT_EQ(std::count(log.begin(), log.end(), "planet<-" + name), 1) << name;
  }
  EXPECT_EQ(world.Find("stone1"), nullptr);  // destroyed at the end of the frame
  EXPECT_FALSE(stones[0]->ActiveSelf());
  Frame();
  EXPECT_EQ(log.size(), 6u);
}

TEST_F(ContactTest, BoxesTouchBoxesSpheresAndMeshes) {
  auto& planet = Planet("planet", {0, 0, 0}, 5);
  Record(planet);
  auto& crate = Crate("crate", {0, 6, 0}, {2, 2, 2}, engine::Quaternion::Euler(0, 0, 45));
  crate.AddComponent<engine::Rigidbody>();
  Record(crate);
  auto& ball = Ball("ball", {0, 8.3f, 0}, 1);
  Record(ball);
  Frame();
  // The turned crate reaches down to 6 - 1.41 < 5 and up to 7.41 > 7.3.
  EXPECT_EQ(std::count(log.begin(), log.end(), "planet<-crate"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "ball<-crate"), 1);
  auto& other = Crate("other", {3.5f, 6, 0}, {2, 2, 2});
  Record(other);
  Frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "other<-crate"), 0);  // a gap between the corner and the face
  other.GetPlacement().SetPosition({2.3f, 6, 0});
  Frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "other<-crate"), 1);
}

TEST(PhysicsGeometryTest, ClosestPointsAndSeparatingAxes) {
  using namespace engine::geometry;
  Triangle t{{0, 0, 0}, {0, 0, 2}, {2, 0, 0}};
  EXPECT_EQ(ClosestPointOnTriangle({0.5f, 3, 0.5f}, t), (Vector3{0.5f, 0, 0.5f}));  // over the face
  EXPECT_EQ(ClosestPointOnTriangle({-1, 0, -1}, t), (Vector3{0, 0, 0}));            // past a corner
  Vector3 e = ClosestPointOnTriangle({2, 0, 2}, t);                                  // past the long edge
  EXPECT_NEAR(e.x, 1, 1e-6f);
  EXPECT_NEAR(e.z, 1, 1e-6f);
  EXPECT_GT(t.FrontNormal().y, 0.99f);
  EXPECT_TRUE(RayTriangle({0.5f, 1, 0.5f}, {0, -1, 0}, t, 10));
  EXPECT_FALSE(RayTriangle({0.5f, -1, 0.5f}, {0, 1, 0}, t, 10));  // back side
  EXPECT_TRUE(RayTriangle({0.5f, -1, 0.5f}, {0, 1, 0}, t, 10, true));

  Box unit{{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}};
  EXPECT_TRUE(BoxTriangleOverlap(unit, t));
  EXPECT_FALSE(BoxTriangleOverlap(unit, Triangle{{0, 2, 0}, {0, 2, 2}, {2, 2, 0}}));
  // A triangle that cuts past a corner without touching it is told apart by an edge axis.
  EXPECT_FALSE(BoxTriangleOverlap(unit, Triangle{{1.6f, 1.6f, -5}, {1.6f, 1.6f, 5}, {5, -5, 0}}));
  Vector3 n;
  Vector3 q = ClosestPointOnBoxSurface({0.9f, 0, 0}, unit, &n);  // inside: out through the nearest face
  EXPECT_EQ(q, (Vector3{1, 0, 0}));
  EXPECT_EQ(n, (Vector3{1, 0, 0}));
  Affine flat;
  flat.col[1] = {0, 0, 0};
  EXPECT_FALSE(flat.Inverse());  // flattened: no inverse
}

}  // namespace

namespace {

// The tree must answer exactly what a walk over every triangle answers.
TEST(TriangleTreeTest, AgreesWithABruteForceWalk) {
  auto mesh = engine::MakeSphereMesh(4, 5);
  auto tris = mesh->Triangles();
  engine::TriangleTree tree(mesh->Vertices(), tris);
  ASSERT_EQ(tree.TriangleCount(), mesh->TriangleCount());
  engine::RandomSource r(3);
  auto v = mesh->Vertices();
  for (int i = 0; i < 300; ++i) {
    Vector3 from = r.OnUnitSphere() * 20, to = r.InsideUnitSphere() * 6;
    Vector3 d = (to - from).Normalized();
    std::optional<float> best;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      engine::geometry::Triangle tri{v[tris[t]], v[tris[t + 1]], v[tris[t + 2]]};
      if (auto h = engine::geometry::RayTriangle(from, d, tri, 1e9f); h && (!best || *h < *best)) best = h;
    }
    auto got = tree.Raycast(from, d, engine::Physics::kInfinity);
    ASSERT_EQ(got.has_value(), best.has_value()) << i;
    if (best) {
      EXPECT_NEAR(got->t, *best, 1e-4f) << i;
    }

    engine::Bounds box{r.InsideUnitSphere() * 5, {0.7f, 0.7f, 0.7f}};
    int expected = 0, found = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      engine::Bounds tb{v[tris[t]], {}};
      tb.Encapsulate(v[tris[t + 1]]);
      tb.Encapsulate(v[tris[t + 2]]);
      expected += tb.Intersects(box) ? 1 : 0;
    }
    tree.Query(box, [&](const engine::geometry::Triangle&, int) { ++found; });
    EXPECT_EQ(found, expected) << i;
  }
  EXPECT_TRUE(engine::TriangleTree(mesh->Vertices(), std::vector<std::int32_t>{0, 1, 99999}).Empty());
  const std::vector<Vector3> broken = {{0, 0, 0}, {1, 0, 0}, {0, NAN, 1}, {0, 1, 0}};
  EXPECT_EQ(engine::TriangleTree(broken, std::vector<std::int32_t>{0, 1, 2, 0, 3, 1}).TriangleCount(), 1);
}

}  // namespace

#pragma once
// Physics, our own and small: colliders (sphere, box, static mesh), rigid bodies that mark what moves, ray
// casts, and the collision-enter callback. No forces or motion are simulated: things move by their placement
// (tweens, code), and the physics tells where rays land and when two colliders start to touch.
//
// Colliders take part while their component is enabled and their object active; an inactive object neither
// collides nor stops rays. A mesh collider works on a copy of its mesh taken when it is enabled (or when given a
// new mesh): later changes to the mesh, such as dents, do not move it.
//
// Contacts are found once per frame, after the late-frame callbacks (so after tweens and routines have moved
// things): every collider that belongs to a rigid body (on its object or an ancestor) is tested against every
// other collider (two mesh colliders never touch). A pair that touches now and did not at the previous test
// raises collision enter on both objects, the body's side first, each with the other collider and one contact:
// the point of the struck side's surface nearest the body's collider (the planet's surface under a projectile)
// and that surface's outward normal there. All new contacts are gathered before any callback runs; a callback
// may deactivate or destroy objects, and a side that is no longer active by its turn is skipped.
//
// Ray casts hit surfaces from outside only (a ray that starts inside a sphere or box does not hit it; mesh
// triangles are hit on their front side) and report the nearest hit within the distance.

#include <boost/describe/class.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/render/mesh.h"
#include "engine/scene/object.h"
#include "engine/physics/physics_geometry.h"
#include "engine/math/ray.h"
#include "engine/physics/triangle_tree.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Placement;
class World;

struct RaycastHit {
  Vector3 point{};
  Vector3 normal{};
  float distance = 0;
  int triangleIndex = -1;  // mesh colliders: the triangle hit (indices 3i .. 3i+2)
  Ref<Collider> collider;

  SceneObject* Object() const;
  Placement* GetPlacement() const;
  Rigidbody* AttachedRigidbody() const;
};

struct ContactPoint {
  Vector3 point{};
  Vector3 normal{};  // out of the struck surface
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// What a collision-enter callback is told: the other side and where they touch.
struct Collision {
  Ref<Collider> collider;      // the other collider
  Ref<SceneObject> object;     // its object
  Ref<Rigidbody> rigidbody;    // its body, if any
  std::vector<ContactPoint> contacts;

  int ContactCount() const { return static_cast<int>(contacts.size()); }
  // An index outside the contacts is a programming error.
  const ContactPoint& GetContact(int index) const;
};

// Marks a collider (on this object or below it) as one that moves and so looks for contacts.
class Rigidbody : public Component {
 public:
  float mass = 1;
  bool isKinematic = true;  // moved by its placement; forces are not simulated either way

  BOOST_DESCRIBE_CLASS(Rigidbody, (Component), (mass, isKinematic), (), ())
};

enum class ColliderShape : std::uint8_t { Sphere, Box, Mesh };

class Collider : public Component {
 public:
  virtual ColliderShape Shape() const = 0;
  // World-space box around the collider as it stands now.
  virtual Bounds WorldBounds() const = 0;
  // The rigid body on this object or the nearest ancestor; null for a static collider.
  Rigidbody* AttachedRigidbody() const;
  // The nearest hit of a ray on this collider alone.
  virtual std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance) const = 0;

  BOOST_DESCRIBE_CLASS(Collider, (Component), (), (), ())

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

class SphereCollider : public Collider {
 public:
  Vector3 center{};
  float radius = 0.5f;

  ColliderShape Shape() const override { return ColliderShape::Sphere; }
  Bounds WorldBounds() const override;
  std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance) const override;
  // The sphere in world space: the largest scale axis scales the radius.
  geometry::Sphere WorldSphere() const;

  BOOST_DESCRIBE_CLASS(SphereCollider, (Collider), (center, radius), (), ())
};

class BoxCollider : public Collider {
 public:
  Vector3 center{};
  Vector3 size{1, 1, 1};

  ColliderShape Shape() const override { return ColliderShape::Box; }
  Bounds WorldBounds() const override;
  std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance) const override;
  geometry::Box WorldBox() const;

  BOOST_DESCRIBE_CLASS(BoxCollider, (Collider), (center, size), (), ())
};

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  // The mesh it collides with: the mesh filter's shared mesh of the same object unless set.
  const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);

  ColliderShape Shape() const override { return ColliderShape::Mesh; }
  Bounds WorldBounds() const override;
  std::optional<RaycastHit> Raycast(const Ray& ray, float max_distance) const override;

  // The triangles near a world-space box, in world space: fn(triangle, mesh triangle index).
  template <class Fn>
  void ForTrianglesNear(const Bounds& world_box, Fn&& fn) const;
  int TriangleCount() const;

  BOOST_DESCRIBE_CLASS(MeshCollider, (Collider), (), (), ())

 protected:
  void OnEnabled() override;

 private:
  void Bake();
  geometry::Affine ToWorld() const;

  std::shared_ptr<Mesh> mesh_;
  std::unique_ptr<TriangleTree> tree_;
};

class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  // Every layer but the one that rays pass by default.
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const Ray& ray, RaycastHit& hit, float max_distance = kInfinity,
                      int layer_mask = kDefaultRaycastLayers);
  static bool Raycast(const Ray& ray, float max_distance = kInfinity, int layer_mask = kDefaultRaycastLayers);
  // Every hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float max_distance = kInfinity,
                                            int layer_mask = kDefaultRaycastLayers);

  // The colliders taking part now, in the order they were enabled.
  static const std::vector<Collider*>& Colliders();

  // The contact step (see above). The world runs it from its render hooks, before cameras render, once a
  // collider has been enabled in it.
  static void FindContacts();
  static void Install(World& world);
  // Forgets the touching pairs (a new world starts with none).
  static void ResetContacts();

 private:
  friend class Collider;
  static void Add(Collider& c);
  static void Remove(Collider& c);
};

template <class Fn>
void MeshCollider::ForTrianglesNear(const Bounds& world_box, Fn&& fn) const {
  if (!tree_ || tree_->Empty()) return;
  const geometry::Affine to_world = ToWorld();
  const auto to_local = to_world.Inverse();
  if (!to_local) return;
  tree_->Query(geometry::TransformBounds(world_box, *to_local), [&](const geometry::Triangle& t, int id) {
    fn(geometry::Triangle{to_world.Point(t.a), to_world.Point(t.b), to_world.Point(t.c)}, id);
  });
}

}  // namespace engine

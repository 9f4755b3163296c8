/*
 * Keeps the list of enabled colliders, answers ray casts from it and reports pairs that start to
 * touch. Enabling a collider adds it to the shared PhysicsState and hooks the contact step into
 * its world; disabling removes it along with its touching pairs. In a contact step FindContacts
 * narrows the pairs by body and world box, Test decides the touch, and Dispatch tells the
 * components of both objects. Ray casts walk the same list and leave the hit to the collider's own
 * Raycast. Callbacks may change the shared state, so they run only after the walk over the list
 * has ended.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "engine/render/camera.h"
#include "engine/scene/engine_callbacks.h"
#include "engine/base/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

using PairKey = std::pair<std::int64_t, std::int64_t>;

// One instance serves all worlds. The colliders are raw pointers, valid because OnDisabled takes
// them out again; the pairs are held as instance ids, so comparing them never follows a pointer.
struct PhysicsState {
  std::vector<Collider*> colliders;  // hot: walked by every ray and contact step
  std::set<PairKey> touching;        // pairs that touched at the last contact step
};

PhysicsState& State() {
  static PhysicsState s;
  return s;
}

// The smaller id comes first, so ids 7 and 3 give {3, 7} whichever side is the mover. std::minmax
// returns references here; converting to PairKey in the return statement copies the ids while they
// still exist.
PairKey KeyOf(const Collider& a, const Collider& b) {
  return std::minmax(a.InstanceId(), b.InstanceId());
}

// The columns are the rotated axes, each stretched by its own scale: with no rotation and scale
// (2, 1, 1), the point (1, 0, 0) lands 2 units along x from the position. Rotation and a scale per
// axis cannot express shear.
geometry::Affine PlacementAffine(const Placement& p) {
  const Quaternion r = p.Rotation();
  const Vector3 s = p.LossyScale();
  geometry::Affine m;
  m.col[0] = r * Vector3{s.x, 0, 0};
  m.col[1] = r * Vector3{0, s.y, 0};
  m.col[2] = r * Vector3{0, 0, s.z};
  m.translation = p.Position();
  return m;
}

// Where two colliders touch: a point of the struck side's surface and its outward normal there.
struct Touch {
  Vector3 point;
  Vector3 normal;
};

// The centre the struck side's nearest point is measured from.
Vector3 CentreOf(const Collider& c) {
  // Shape() names the concrete class, which is what makes the static_casts here and in Test valid.
  // A mesh has no centre of its own, so the middle of its world bounds stands in.
  switch (c.Shape()) {
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).WorldSphere().center;
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).WorldBox().center;
    case ColliderShape::Mesh: return c.WorldBounds().center;
  }
  return {};
}

// The nearest point of a mesh's triangles near `box` to `p`, with the face's normal.
template <class Overlaps>
std::optional<Touch> NearestOnMesh(const MeshCollider& mesh, const Bounds& box, Vector3 p, Overlaps&& overlaps) {
  std::optional<Touch> best;
  float best_d2 = 0;
  // The box only picks candidates; `overlaps` makes the exact decision per triangle. On equal
  // distances the triangle visited first stays, because the comparison is strict.
  mesh.ForTrianglesNear(box, [&](const geometry::Triangle& t, int) {
    if (!overlaps(t)) return;
    Vector3 q = geometry::ClosestPointOnTriangle(p, t);
    float d2 = (q - p).SqrMagnitude();
    if (!best || d2 < best_d2) {
      best = Touch{q, t.FrontNormal()};
      best_d2 = d2;
    }
  });
  return best;
}

// Whether `a` (the moving side) and `b` (the struck side) touch, and where on b's surface.
std::optional<Touch> Test(const Collider& a, const Collider& b) {
  const Vector3 ca = CentreOf(a);
  // The struck side's surface point nearest a's centre, for sphere and box targets.
  auto on_sphere = [&](const geometry::Sphere& s) {
    Vector3 dir = (ca - s.center).Normalized();
    // Coinciding centres leave no direction to normalise; up is chosen so that the touch still has
    // a unit normal and a point on the surface.
    if (dir.SqrMagnitude() == 0) dir = Vector3::Up();
    return Touch{s.center + dir * s.radius, dir};
  };
  auto on_box = [&](const geometry::Box& bx) {
    Vector3 n;
    Vector3 q = geometry::ClosestPointOnBoxSurface(ca, bx, &n);
    return Touch{q, n};
  };

  if (a.Shape() == ColliderShape::Sphere) {
    const auto sa = static_cast<const SphereCollider&>(a).WorldSphere();
    switch (b.Shape()) {
      case ColliderShape::Sphere: {
        const auto sb = static_cast<const SphereCollider&>(b).WorldSphere();
        float r = sa.radius + sb.radius;
        // Squares are compared to save a root, and just touching counts: radii 1 and 0.5 with
        // centres 1.5 apart give 2.25 > 2.25, which is false, so the pair touches.
        if ((sa.center - sb.center).SqrMagnitude() > r * r) return std::nullopt;
        return on_sphere(sb);
      }
      case ColliderShape::Box: {
        const auto bb = static_cast<const BoxCollider&>(b).WorldBox();
        // A sphere centre inside the box is its own nearest point, so the distance is 0 and the
        // pair touches whatever the radius.
        if ((geometry::ClosestPointInBox(sa.center, bb) - sa.center).SqrMagnitude() > sa.radius * sa.radius)
          return std::nullopt;
        return on_box(bb);
      }
      case ColliderShape::Mesh: {
        const float r2 = sa.radius * sa.radius;
        // The sphere's bounding box also lets in triangles near its corners, which the lambda
        // drops: for radius 1 around the origin, a nearest point of (0.9, 0.9, 0) lies in the box,
        // but 1.62 > 1.
        return NearestOnMesh(static_cast<const MeshCollider&>(b), geometry::SphereBounds(sa), sa.center,
                             [&](const geometry::Triangle& t) {
                               return (geometry::ClosestPointOnTriangle(sa.center, t) - sa.center).SqrMagnitude() <= r2;
                             });
      }
    }
  }
  if (a.Shape() == ColliderShape::Box) {
    const auto ba = static_cast<const BoxCollider&>(a).WorldBox();
    switch (b.Shape()) {
      case ColliderShape::Sphere: {
        const auto sb = static_cast<const SphereCollider&>(b).WorldSphere();
        // The same test as sphere against box with the roles swapped: the moving box is measured
        // from the struck sphere's centre, while the touch is still placed on the sphere.
        if ((geometry::ClosestPointInBox(sb.center, ba) - sb.center).SqrMagnitude() > sb.radius * sb.radius)
          return std::nullopt;
        return on_sphere(sb);
      }
      case ColliderShape::Box: {
        const auto bb = static_cast<const BoxCollider&>(b).WorldBox();
        if (!geometry::BoxesOverlap(ba, bb)) return std::nullopt;
        return on_box(bb);
      }
      case ColliderShape::Mesh:
        return NearestOnMesh(static_cast<const MeshCollider&>(b), geometry::BoxBounds(ba), ba.center,
                             [&](const geometry::Triangle& t) { return geometry::BoxTriangleOverlap(ba, t); });
    }
  }
  // A mesh as the moving side: the other is tested against it, and the touch stays on the other's surface.
  if (a.Shape() == ColliderShape::Mesh && b.Shape() != ColliderShape::Mesh) {
    // This recurses once at most, since b is not a mesh and lands in a branch above. The result
    // lies on the mesh's surface, so only its yes or no is used; the touch is rebuilt on b from
    // the centre of the mesh's bounds.
    auto t = Test(b, a);
    if (!t) return std::nullopt;
    return b.Shape() == ColliderShape::Sphere ? on_sphere(static_cast<const SphereCollider&>(b).WorldSphere())
                                              : on_box(static_cast<const BoxCollider&>(b).WorldBox());
  }
  return std::nullopt;
}

// The range is checked before the shift, which is undefined for a negative count or one of 32 and
// more; such a layer matches no mask. Layer 2 tests bit value 4, which kDefaultRaycastLayers has
// cleared, so default rays pass it.
bool InMask(const Collider& c, int mask) {
  int layer = c.Owner().Layer();
  return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0;
}

// Tells the components of self's object about other. Both sides get the same touch, so the normal
// points out of the struck surface even when self is the struck side; only thisCollider and
// otherCollider change places.
void Dispatch(Collider& self, Collider& other, const Touch& t) {
  if (!self.IsActiveAndEnabled()) return;
  Collision collision;
  collision.collider = Ref<Collider>(&other);
  collision.object = Ref<SceneObject>(&other.Owner());
  collision.rigidbody = Ref<Rigidbody>(other.AttachedRigidbody());
  collision.contacts.push_back(ContactPoint{t.point, t.normal, Ref<Collider>(&self), Ref<Collider>(&other)});
  // Taken first: a callback may add, remove or deactivate components.
  std::vector<Ref<Component>> targets;
  for (const auto& c : self.Owner().Components())
    if (c->IsActiveAndEnabled()) targets.emplace_back(c.get());
  // Each target is looked up and checked again, because a callback earlier in this loop may have
  // destroyed or disabled it. Components added by a callback do not hear of this collision.
  for (auto& ref : targets)
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) EngineCallbacks::CollisionEntered(*c, collision);
}

}  // namespace

// ---- records ----------------------------------------------------------------------------------------

SceneObject* RaycastHit::Object() const { return collider ? &collider->Owner() : nullptr; }
Placement* RaycastHit::GetPlacement() const { return collider ? &collider->GetPlacement() : nullptr; }
Rigidbody* RaycastHit::AttachedRigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }

const ContactPoint& Collision::GetContact(int index) const {
  // Negative values must be caught before the cast to size_t, which would turn -1 into a huge
  // index.
  if (index < 0 || index >= ContactCount())
    throw Exception("Index out of bounds: contact " + std::to_string(index) + " of " + std::to_string(ContactCount()));
  return contacts[static_cast<std::size_t>(index)];
}

// ---- colliders --------------------------------------------------------------------------------------

Rigidbody* Collider::AttachedRigidbody() const {
  // The search starts at the collider's own object and climbs, so the nearest body wins when
  // several ancestors carry one.
  for (SceneObject* o = &Owner(); o; o = o->GetPlacement().Parent())
    if (auto* body = o->GetComponent<Rigidbody>()) return body;
  return nullptr;
}

// Install is called for each collider that is enabled; it returns early when the world already has
// the contact step.
void Collider::OnEnabled() {
  Physics::Add(*this);
  Physics::Install(Owner().GetWorld());
}

void Collider::OnDisabled() { Physics::Remove(*this); }

geometry::Sphere SphereCollider::WorldSphere() const {
  const Placement& p = GetPlacement();
  Vector3 s = p.LossyScale();
  // A sphere cannot become an ellipsoid, so one factor serves all axes, and its sign is dropped
  // for mirrored scales: radius 0.5 with scale (1, -3, 2) gives k = 3 and a world radius of 1.5.
  float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return {p.TransformPoint(center), std::fabs(radius) * k};
}

Bounds SphereCollider::WorldBounds() const { return geometry::SphereBounds(WorldSphere()); }

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float max_distance) const {
  const auto s = WorldSphere();
  auto t = geometry::RaySphere(ray.origin, ray.direction, s, max_distance);
  if (!t) return std::nullopt;
  RaycastHit hit;
  hit.distance = *t;
  hit.point = ray.GetPoint(*t);
  hit.normal = (hit.point - s.center).Normalized();
  hit.collider = Ref<Collider>(const_cast<SphereCollider*>(this));
  return hit;
}

geometry::Box BoxCollider::WorldBox() const {
  const Placement& p = GetPlacement();
  const Quaternion r = p.Rotation();
  const Vector3 s = p.LossyScale();
  geometry::Box b;
  b.center = p.TransformPoint(center);
  b.axis[0] = r * Vector3::Right();
  b.axis[1] = r * Vector3::Up();
  b.axis[2] = r * Vector3::Forward();
  // The axes carry only rotation, so the scale goes into the half sizes, without sign: size 2 with
  // scale -3 gives |−6| / 2 = 3.
  b.half = {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2, std::fabs(size.z * s.z) / 2};
  return b;
}

Bounds BoxCollider::WorldBounds() const { return geometry::BoxBounds(WorldBox()); }

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float max_distance) const {
  Vector3 n;
  auto t = geometry::RayBox(ray.origin, ray.direction, WorldBox(), max_distance, &n);
  if (!t) return std::nullopt;
  RaycastHit hit;
  hit.distance = *t;
  hit.point = ray.GetPoint(*t);
  hit.normal = n;
  hit.collider = Ref<Collider>(const_cast<BoxCollider*>(this));
  return hit;
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

// A mesh given through SetSharedMesh takes precedence over the filter's. The tree must exist
// before the base class puts the collider on the list.
void MeshCollider::OnEnabled() {
  if (!mesh_) {
    if (auto* filter = Owner().GetComponent<MeshFilter>()) mesh_ = filter->SharedMesh();
  }
  // A tree from SetSharedMesh or an earlier enable is kept, so switching the collider off and on
  // does not bake again.
  if (!tree_) Bake();
  Collider::OnEnabled();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  Bake();
}

// The tree is built in the mesh's own space, so moving, turning or scaling the object needs no new
// bake. Without a mesh an empty tree is made, which queries treat as having nothing to hit.
void MeshCollider::Bake() {
  if (!mesh_) {
    tree_ = std::make_unique<TriangleTree>();
    return;
  }
  tree_ = std::make_unique<TriangleTree>(mesh_->Vertices(), mesh_->Triangles());
}

int MeshCollider::TriangleCount() const { return tree_ ? tree_->TriangleCount() : 0; }

geometry::Affine MeshCollider::ToWorld() const { return PlacementAffine(GetPlacement()); }

Bounds MeshCollider::WorldBounds() const {
  // With no triangles the bounds shrink to a box of no extent at the object's position.
  if (!tree_ || tree_->Empty()) return {GetPlacement().Position(), {}};
  return geometry::TransformBounds(tree_->GetBounds(), ToWorld());
}

std::optional<RaycastHit> MeshCollider::Raycast(const Ray& ray, float max_distance) const {
  if (!tree_ || tree_->Empty()) return std::nullopt;
  const geometry::Affine to_world = ToWorld();
  const auto to_local = to_world.Inverse();
  // A scale of 0 on an axis flattens the mesh and leaves no inverse, so the ray misses.
  if (!to_local) return std::nullopt;
  // In the mesh's own space the ray's direction keeps world lengths: t counts world units.
  const Vector3 o = to_local->Point(ray.origin);
  // The direction must not be normalised again: at a uniform scale of 2 a unit direction becomes
  // 0.5 long, so a face 3 local units away is reached at t = 6, its world distance.
  const Vector3 d = to_local->Direction(ray.direction);
  // The outside is the outside in the mesh's own space too, mirroring scale or not: the front test is made there.
  auto h = tree_->Raycast(o, d, max_distance);
  if (!h) return std::nullopt;
  RaycastHit hit;
  hit.distance = h->t;
  hit.point = ray.GetPoint(h->t);
  // Under uneven scale a normal does not turn the way a direction does, so the inverse is needed
  // as well.
  hit.normal = to_world.Normal(h->normal, *to_local);
  hit.triangleIndex = h->triangle;
  hit.collider = Ref<Collider>(const_cast<MeshCollider*>(this));
  return hit;
}

// ---- queries ----------------------------------------------------------------------------------------

const std::vector<Collider*>& Physics::Colliders() { return State().colliders; }

void Physics::Add(Collider& c) { State().colliders.push_back(&c); }

// Dropping the pairs as well means that a collider enabled again while still overlapping raises a
// new collision enter. The id may be on either side of a key, so the whole set is searched.
void Physics::Remove(Collider& c) {
  auto& s = State();
  std::erase(s.colliders, &c);
  const std::int64_t id = c.InstanceId();
  std::erase_if(s.touching, [id](const PairKey& k) { return k.first == id || k.second == id; });
}

bool Physics::Raycast(const Ray& ray, RaycastHit& out, float max_distance, int layer_mask) {
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(max_distance >= 0)) return false;
  bool found = false;
  for (Collider* c : State().colliders) {
    if (!InMask(*c, layer_mask)) continue;
    // The best distance so far becomes the limit for the next collider: after a hit at 8 the next
    // is searched only up to 8. On a tie the collider enabled first wins, and `out` stays
    // untouched when nothing is hit.
    if (auto hit = c->Raycast(ray, found ? out.distance : max_distance); hit && (!found || hit->distance < out.distance)) {
      out = *hit;
      found = true;
    }
  }
  return found;
}

bool Physics::Raycast(const Ray& ray, float max_distance, int layer_mask) {
  RaycastHit ignored;
  return Raycast(ray, ignored, max_distance, layer_mask);
}

// Gives at most one hit per collider, each searched over the full distance. The stable sort leaves
// hits at equal distance in the order their colliders were enabled.
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float max_distance, int layer_mask) {
  std::vector<RaycastHit> hits;
  if (!(max_distance >= 0)) return hits;
  for (Collider* c : State().colliders)
    if (InMask(*c, layer_mask))
      if (auto hit = c->Raycast(ray, max_distance)) hits.push_back(*hit);
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

// ---- contacts ---------------------------------------------------------------------------------------

void Physics::FindContacts() {
  auto& s = State();
  struct Event {
    // References rather than pointers, since an earlier event's callbacks may destroy either
    // collider before this one's turn.
    Ref<Collider> mover, struck;
    Touch touch;
  };
  std::vector<Event> events;
  std::set<PairKey> now;
  const auto& list = s.colliders;
  // World boxes once per step.
  std::vector<Bounds> boxes(list.size());
  // Looked up once per collider, because finding the body climbs the ancestors and the pair loop
  // asks for it repeatedly.
  std::vector<Rigidbody*> bodies(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    boxes[i] = list[i]->WorldBounds();
    bodies[i] = list[i]->AttachedRigidbody();
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!bodies[i]) continue;
    for (std::size_t j = 0; j < list.size(); ++j) {
      // Colliders of one body, such as parts of a compound shape, never touch each other.
      if (i == j || bodies[i] == bodies[j]) continue;
      // A pair with a static collider must not be skipped here: with a body at i = 3 and a static
      // at j = 1, the outer loop passes over 1, so this is the pair's only test.
      if (bodies[j] && j < i) continue;  // two bodies: the pair is tested once, from the earlier one
      if (list[i]->Shape() == ColliderShape::Mesh && list[j]->Shape() == ColliderShape::Mesh) continue;
      if (!boxes[i].Intersects(boxes[j])) continue;
      auto touch = Test(*list[i], *list[j]);
      if (!touch) continue;
      PairKey key = KeyOf(*list[i], *list[j]);
      now.insert(key);
      // The key is recorded in `now` in any case, but an event is raised only if the previous step
      // did not have it; a lasting touch therefore reports once.
      if (!s.touching.contains(key)) events.push_back({Ref<Collider>(list[i]), Ref<Collider>(list[j]), *touch});
    }
  }
  // Replaced before the callbacks run, so that a collider disabled by one has its pairs removed
  // from the new set. Pairs that came apart drop out and can enter again.
  s.touching = std::move(now);
  for (auto& e : events) {
    Collider* mover = e.mover.Get();
    Collider* struck = e.struck.Get();
    // If either side has gone or been switched off by an earlier event, neither side hears of this
    // one.
    if (!mover || !struck || !mover->IsActiveAndEnabled() || !struck->IsActiveAndEnabled()) continue;
    Dispatch(*mover, *struck, e.touch);
    // The struck side hears of it even when the mover's own callback has just put the mover away.
    mover = e.mover.Get();
    struck = e.struck.Get();
    if (mover && struck) Dispatch(*struck, *mover, e.touch);
  }
}

// Pairs that still overlap afterwards count as new at the next contact step.
void Physics::ResetContacts() { State().touching.clear(); }

void Physics::Install(World& world) {
  const HandlerId id{nullptr, FunctionKeyOf<&Physics::FindContacts>()};
  auto& hooks = world.RenderHooks();
  auto ids = hooks.Ids();
  // The hook's presence marks the world as set up; returning here also keeps the touching pairs
  // when further colliders are enabled.
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ResetContacts();
  // Contacts come before the cameras draw the frame: take the cameras' step out and put it back after.
  const bool cameras = hooks.Remove<&Camera::RenderAll>();
  hooks.Add<&Physics::FindContacts>();
  // Put back only if it was there, so a world without the cameras' step does not gain one.
  if (cameras) hooks.Add<&Camera::RenderAll>();
}

}  // namespace engine

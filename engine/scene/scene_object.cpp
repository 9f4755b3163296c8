/*
 * Derives world placement from local values by walking up the parent chain, and keeps the parent
 * and child links and the activity flags in step. Only local position, rotation and scale are
 * stored; world getters recompute on each call and world setters convert back through the parent,
 * so moving a parent needs no update below it. A change of parent or active flag ends in
 * RefreshActive, which pushes the effective state down the tree and tells the World where it
 * flipped. Components are owned by their object, while the World holds plain pointers to them and
 * decides when their callbacks run.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace engine {

// ---- Placement ----------------------------------------------------------------------------------

Vector3 Placement::Position() const {
  return parent_ ? parent_->placement_.TransformPoint(local_position_) : local_position_;
}

Quaternion Placement::Rotation() const {
  return parent_ ? (parent_->placement_.Rotation() * local_rotation_).Normalized() : local_rotation_;
}

Vector3 Placement::LossyScale() const {
  return parent_ ? Scale(parent_->placement_.LossyScale(), local_scale_) : local_scale_;
}

// Scales, then rotates, then translates; InverseTransformPoint undoes this in reverse. With
// position (10, 0, 0), scale 2 and no rotation, local (1, 0, 0) gives (12, 0, 0).
Vector3 Placement::TransformPoint(Vector3 local) const {
  Vector3 p = Rotation() * Scale(LossyScale(), local);
  return Position() + p;
}

Vector3 Placement::InverseTransformPoint(Vector3 world) const {
  Vector3 d = Rotation().Inverse() * (world - Position());
  Vector3 s = LossyScale();
  // A scale of 1 (the usual one) divides to the value itself: the division is skipped, not the result.
  auto safe = [](float v, float k) { return k == 1.0f ? v : k != 0 ? v / k : 0.0f; };
  // An axis with world scale 0 has no inverse and yields 0 rather than a division by zero.
  return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Placement::SetPosition(Vector3 world) {
  local_position_ = parent_ ? parent_->placement_.InverseTransformPoint(world) : world;
}

void Placement::SetRotation(Quaternion world) {
  local_rotation_ = parent_ ? (parent_->placement_.Rotation().Inverse() * world).Normalized() : world.Normalized();
}

void Placement::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Placement::LookAt(Vector3 target, Vector3 up) {
  Vector3 dir = target - Position();
  // Closer than about 1e-6 there is no usable direction, so the rotation stays as it was.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, up));
}

void Placement::SetParent(SceneObject* parent, bool keep_world) {
  if (parent == parent_) return;
  // Refuse cycles: an object cannot become a child of its own descendant.
  for (SceneObject* p = parent; p; p = p->placement_.parent_)
    if (p == &owner_) return;
  // Read before relinking: world values derive from parent_, so after the change they would
  // describe the new place.
  Vector3 pos = Position();
  Quaternion rot = Rotation();
  Vector3 scale = LossyScale();
  if (parent_) std::erase(parent_->placement_.children_, &owner_);
  parent_ = parent;
  if (parent_) parent_->placement_.children_.push_back(&owner_);
  if (keep_world) {
    SetPosition(pos);
    SetRotation(rot);
    Vector3 ps = parent_ ? parent_->placement_.LossyScale() : Vector3::One();
    // World scale 6 under a parent of scale 3 becomes local 2. A parent axis of 0 cannot be
    // divided out, so the world value is stored as it is.
    auto safe = [](float v, float k) { return k == 1.0f || k == 0 ? v : v / k; };
    local_scale_ = {safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)};
  }
  owner_.RefreshActive(parent_ ? parent_->ActiveInHierarchy() : true);
}

SceneObject* Placement::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

// Takes the first child matching each part, inactive ones included: "a/b" finds a, then b among
// the children of a. An empty path gives null.
SceneObject* Placement::Find(std::string_view path) const {
  const Placement* at = this;
  SceneObject* found = nullptr;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    found = nullptr;
    for (auto* c : at->children_)
      if (c->Name() == part) {
        found = c;
        break;
      }
    if (!found) return nullptr;
    at = &found->placement_;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return found;
}

int Placement::SiblingIndex() const {
  if (!parent_) {
    auto roots = owner_.world_.RootObjects();
    auto it = std::find(roots.begin(), roots.end(), &owner_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  const auto& sib = parent_->placement_.children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

void Placement::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->placement_.children_;
  // Removed first, so index counts positions among the other siblings: in [a, b, c], moving a to 1
  // gives [b, a, c].
  std::erase(sib, &owner_);
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, &owner_);
}

void Placement::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Placement::SetAsFirstSibling() { SetSiblingIndex(0); }

// ---- SceneObject --------------------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), placement_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name) { return World::Current().CreateObject(std::move(name)); }

SceneObject* SceneObject::Find(std::string_view name) { return World::Current().Find(name); }

void SceneObject::SetActive(bool active) {
  if (active_self_ == active || destroyed_) return;
  active_self_ = active;
  auto* parent = placement_.parent_;
  RefreshActive(parent ? parent->active_in_hierarchy_ : true);
}

void SceneObject::RefreshActive(bool parent_active) {
  bool now = active_self_ && parent_active;
  // Under an inactive parent, active_self_ can flip without a change here, and then no callbacks
  // run.
  if (now != active_in_hierarchy_) {
    active_in_hierarchy_ = now;
    world_.ObjectActivityChanged(*this);
  }
  for (auto* child : placement_.children_) child->RefreshActive(active_in_hierarchy_);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  Attach(std::move(component));
  return ref;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before Activate, which can run the creation callback at once.
  c.owner_ = this;
  c.world_ = &world_;
  components_.push_back(std::move(component));
  world_.Register(c);
  if (active_in_hierarchy_) world_.Activate(c);
}

// Lives here because Component is incomplete in the header, where the GetComponent templates need
// the flag.
bool SceneObject::IsDoomed(const Component& c) { return c.doomed_; }

void SceneObject::MarkSurviveSceneLoads() {
  SceneObject* root = this;
  while (root->placement_.parent_) root = root->placement_.parent_;
  root->survive_loads_ = true;
}

bool SceneObject::SurvivesSceneLoads() const {
  const SceneObject* root = this;
  while (root->placement_.parent_) root = root->placement_.parent_;
  return root->survive_loads_;
}

}  // namespace engine

#pragma once
// SceneObject: a named object of the scene with a placement (position, rotation, scale, parent and
// children), a tag, a layer, an active flag and a list of components that run in the order they were added.
//
// Objects belong to the World. Hold them through Ref<SceneObject>; destruction is deferred to the end of
// the frame, after which every Ref reads as null.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"

namespace engine {

class Component;
class SceneObject;
class World;

// Where an object stands: local values relative to the parent, world values derived on demand.
class Placement {
 public:
  Vector3 LocalPosition() const { return local_position_; }
  Quaternion LocalRotation() const { return local_rotation_; }
  Vector3 LocalScale() const { return local_scale_; }
  Vector3 LocalEulerAngles() const { return local_rotation_.EulerAngles(); }
  void SetLocalPosition(Vector3 p) { local_position_ = p; }
  void SetLocalRotation(Quaternion r) { local_rotation_ = r.Normalized(); }
  void SetLocalScale(Vector3 s) { local_scale_ = s; }
  void SetLocalEulerAngles(Vector3 e) { local_rotation_ = Quaternion::Euler(e); }

  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 LossyScale() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(Vector3 world);
  void SetRotation(Quaternion world);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }
  void Translate(Vector3 world_delta) { SetPosition(Position() + world_delta); }
  void Rotate(Vector3 euler_local) { SetLocalRotation(local_rotation_ * Quaternion::Euler(euler_local)); }
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 up = Vector3::Up());

  SceneObject* Parent() const { return parent_; }
  // The object this placement belongs to.
  SceneObject& Owner() const { return owner_; }
  // Keeps the world placement unless `keep_world` is false.
  void SetParent(SceneObject* parent, bool keep_world = true);
  const std::vector<SceneObject*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  SceneObject* Child(int index) const;
  SceneObject* Find(std::string_view path) const;  // "a/b/c" below this object
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();

 private:
  friend class SceneObject;
  friend class World;
  explicit Placement(SceneObject& owner) : owner_(owner) {}

  SceneObject& owner_;
  Vector3 local_position_{};
  Quaternion local_rotation_{};
  Vector3 local_scale_{1, 1, 1};
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
};

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  // A new active object at the root of the current world's scene.
  static SceneObject& Create(std::string name = "New Object");
  static SceneObject* Find(std::string_view name);  // first active object of that name

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool ActiveSelf() const { return active_self_; }
  bool ActiveInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  Placement& GetPlacement() { return placement_; }
  const Placement& GetPlacement() const { return placement_; }

  // Adds a component; its creation callback runs at once when the object is active.
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(*c)) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // The mark to survive scene loads (applies to the root of this object's hierarchy).
  void MarkSurviveSceneLoads();
  bool SurvivesSceneLoads() const;

  World& GetWorld() const { return world_; }
  bool IsDestroyed() const { return destroyed_; }

 private:
  friend class World;
  friend class Placement;
  SceneObject(World& world, std::string name);
  void Attach(std::unique_ptr<Component> component);
  static bool IsDoomed(const Component& c);
  void RefreshActive(bool parent_active);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool survive_loads_ = false;
  bool destroyed_ = false;  // pending or done
  Placement placement_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool include_inactive) const {
  if (include_inactive || active_in_hierarchy_)
    if (auto* t = GetComponent<T>()) return t;
  for (auto* child : placement_.Children())
    if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
  return nullptr;
}

}  // namespace engine

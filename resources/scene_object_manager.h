#pragma once
// SceneObjectManager: the pool of instances made from object templates. It hands back a recycled instance of the
// same template instead of making a new one when asked to, parks recycled instances out of sight under one
// persistent parent, and destroys them when the pool is cleaned.
//
// A new instance made by resource name is a resource load, so it counts one reference on that resource;
// destroying the instance gives it back; reusing a recycled instance costs no load and no reference. The pool key
// is the resource name (or the template's own name), letter case included, and recycling files an instance under
// its name without "(Clone)", so the resource name must equal the template's name.
//
// Each hand-out of an instance gets a serial number. A delayed recycle remembers the hand-out it was asked for and
// does nothing once the instance has been fetched by a new owner, so a late timer never takes an object away from
// its next user. Recycling an instance that is already recycled is caught and logged, and changes nothing.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "resources/free_list_map.h"

namespace res {

class SceneObjectManager {
 public:
  using Instances = FreeListMap<std::int64_t, engine::Ref<engine::SceneObject>>;
  using Pools = FreeListMap<std::string, Instances, TextHash>;
  using Template = std::shared_ptr<const engine::TemplateAsset>;

  static constexpr engine::Vector3 s_OutOfRange{9000, 9000, 9000};

  static engine::SceneObject* CreateSceneObjectByPool(std::string_view name, engine::SceneObject* parent = nullptr,
                                                      bool isSetActive = true);
  static engine::SceneObject* CreateSceneObjectByPool(const Template& tmpl, engine::SceneObject* parent = nullptr,
                                                      bool isSetActive = true);
  static engine::SceneObject* CreateSceneObject(std::string_view name, engine::SceneObject* parent = nullptr,
                                                bool isSetActive = true);
  static engine::SceneObject* CreateSceneObject(const Template& tmpl, engine::SceneObject* parent = nullptr,
                                                bool isSetActive = true);
  static engine::SceneObject* GetNewObject(bool isAlwaysNew, std::string_view objName, const Template& tmpl,
                                           engine::SceneObject* parent, bool isSetActive);
  // Loads the template by resource name (one reference) and instantiates it; throws when it does not load.
  static engine::SceneObject& NewSceneObject(std::string_view name, engine::SceneObject* parent);
  static engine::SceneObject& ObjectInstantiate(const Template& tmpl, engine::SceneObject* parent);

  static void DestroySceneObjectByPool(engine::SceneObject* instance, bool isSetInactive = true);
  // Recycles after `time` seconds, unless the instance is gone or was fetched again meanwhile.
  static void DestroySceneObjectByPool(engine::SceneObject* instance, float time);
  static void DestroySceneObjectByPool(engine::SceneObject* instance, double time) {
    DestroySceneObjectByPool(instance, static_cast<float>(time));
  }
  static void DestroySceneObject(engine::SceneObject* instance);
  static void CleanPool();
  static void CleanPoolByName(std::string_view name);

  static bool IsExist(std::string_view objectName);
  static bool IsExist(const engine::SceneObject* instance);

  static engine::SceneObject& PoolParent();
  static Pools& GetCreatePool() { return createPools; }
  static Pools& GetRecyclePool() { return recyclePools; }

  // How many times the pool has handed this instance out (0 for one it never did).
  static std::uint64_t HandOutSerial(std::int64_t instanceId);
  // The hand-out that an instance being enabled now belongs to: the current one while it is in use, otherwise
  // the next (a new instance is enabled as it is made, before the pool registers and counts the hand-out).
  static std::uint64_t HandOutBeingEnabled(const engine::SceneObject& instance);
  // Recycles only when the instance is in use under the hand-out `serial`; false (nothing done) otherwise.
  // An instance the pool never handed out (one placed in a scene) is recycled all the same.
  static bool RecycleIfStillHandedOut(const engine::Ref<engine::SceneObject>& instance, std::uint64_t serial,
                                      bool isSetInactive);

  static void ResetForTests();

 private:
  static std::string KeyOf(const engine::SceneObject& instance);
  static void CallOnCreate(engine::SceneObject& instance);
  // `hash` is Pools::HashOf(key).
  static Instances& RecycledSetOf(const std::string& key, std::size_t hash);
  static void DropRecycledSet(const std::string& key, std::size_t hash);

  static inline engine::Ref<engine::SceneObject> s_poolParent;
  static inline Pools createPools;
  static inline Pools recyclePools;
  static inline std::unordered_map<std::int64_t, std::uint64_t> handOuts;
  // Emptied recycled sets kept for the next recycle, so that a fetch-recycle cycle allocates nothing.
  static inline std::vector<Instances> spareSets;
};

class SceneObjectTool {
 public:
  static void ResetTransform(engine::SceneObject& object, bool isLocal);
  static void SetParentAndReset(engine::SceneObject& child, engine::SceneObject* parent);
};

}  // namespace res

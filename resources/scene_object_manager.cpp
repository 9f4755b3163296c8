/*
 * Hands out scene objects and takes them back for reuse, with two pools keyed by name: createPools
 * for instances in use and recyclePools for parked ones. The create calls meet in GetNewObject,
 * which prefers a parked instance unless a new one is demanded. DestroySceneObjectByPool parks an
 * instance, while DestroySceneObject and the clean calls end instances for good. The counts in
 * handOuts let a delayed recycle notice that its instance was fetched again. PoolObject hooks mark
 * the stages: OnCreate, OnFetch, OnRecycle and OnObjectDestroy.
 */
#include "resources/scene_object_manager.h"

#include "core/events/timer.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "resources/assets_unload_handler.h"
#include "resources/pool_object.h"
#include "resources/resource_manager.h"

namespace res {
namespace {

std::string TextOf(const engine::SceneObject& o) { return o.Name() + " (engine::SceneObject)"; }

std::string WithoutClone(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  // The search resumes where the last match was cut, so repeated suffixes go too:
  // "Coin(Clone)(Clone)" becomes "Coin".
  for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at)) name.erase(at, kClone.size());
  return name;
}

}  // namespace

std::string SceneObjectManager::KeyOf(const engine::SceneObject& instance) { return WithoutClone(instance.Name()); }

engine::SceneObject* SceneObjectManager::CreateSceneObjectByPool(std::string_view name, engine::SceneObject* parent,
                                                                 bool isSetActive) {
  return GetNewObject(false, name, nullptr, parent, isSetActive);
}
engine::SceneObject* SceneObjectManager::CreateSceneObjectByPool(const Template& tmpl, engine::SceneObject* parent,
                                                                 bool isSetActive) {
  return GetNewObject(false, {}, tmpl, parent, isSetActive);
}
engine::SceneObject* SceneObjectManager::CreateSceneObject(std::string_view name, engine::SceneObject* parent,
                                                           bool isSetActive) {
  return GetNewObject(true, name, nullptr, parent, isSetActive);
}
engine::SceneObject* SceneObjectManager::CreateSceneObject(const Template& tmpl, engine::SceneObject* parent,
                                                           bool isSetActive) {
  return GetNewObject(true, {}, tmpl, parent, isSetActive);
}

// An exception from the hook is logged and goes no further, so the instance is still handed out.
void SceneObjectManager::CallOnCreate(engine::SceneObject& instance) {
  // Each instance hears OnCreate once, before its first hand-out, so that effects can settle and subscribe.
  if (auto* pooled = instance.GetComponent<PoolObject>()) {
    try {
      pooled->OnCreate();
    } catch (const std::exception& e) {
      engine::Debug::LogError("GetNewObject Error: " + engine::ExceptionText(e));
    }
  }
}

// Callers give either a name or a template, not both. The instance is found or made first, then
// entered in the in-use set, counted, told OnFetch, and finally activated and parented. Null is
// returned only when nothing could be made; a missing or dead template throws instead.
engine::SceneObject* SceneObjectManager::GetNewObject(bool isAlwaysNew, std::string_view objName, const Template& tmpl,
                                                      engine::SceneObject* parent, bool isSetActive) {
  // Recycling takes its key from the instance's name, which ObjectInstantiate sets to the
  // template's name. The requested name has to match that, case included, for a recycled instance
  // to be found here again.
  std::string key = !objName.empty() ? std::string(objName) : (tmpl ? tmpl->Name() : std::string());
  const std::size_t hash = Pools::HashOf(key);  // the same in both pools
  engine::SceneObject* instance = nullptr;
  bool madeNew = false;
  auto makeNew = [&]() -> engine::SceneObject* {
    engine::SceneObject* made = nullptr;
    // With both a name and a template, or with neither, made stays null and the caller logs the
    // failed load.
    if (!tmpl && !objName.empty()) made = &NewSceneObject(key, parent);
    else if (tmpl && objName.empty()) made = &ObjectInstantiate(tmpl, parent);
    if (made) CallOnCreate(*made);
    madeNew = true;
    return made;
  };
  if (key.empty() && !isAlwaysNew) engine::Debug::LogError("SceneObjectManager objectName is null!");
  // IsExist(key), with the two sets looked up once.
  Instances* recycled = key.empty() ? nullptr : recyclePools.Find(key, hash);
  Instances* inUse = key.empty() ? nullptr : createPools.Find(key, hash);
  bool exists = (recycled && !recycled->empty()) || (inUse && !inUse->empty());
  // The reference kept in the in-use set: the parked one moves over (no new weak reference to take).
  engine::Ref<engine::SceneObject> ref;
  if (isAlwaysNew || !exists) {
    instance = makeNew();
  } else if (recycled) {
    // Any parked instance will do. Its weak reference is moved out before the entry is erased, so
    // it can go straight into the in-use set.
    if (auto* first = recycled->First()) {
      ref = std::move(first->second);
      instance = ref.Get();
      recycled->Erase(first->first);
    }
    // This may erase the set recycled points to, so the pointer is not used after this line.
    if (recycled->empty()) DropRecycledSet(key, hash);
    if (!instance) instance = makeNew();  // the parked instance was destroyed behind the pool's back
  } else {
    // Instances exist but none is parked, so the pool grows: three fetches without a recycle in
    // between make three instances.
    engine::SceneObject* made = tmpl ? &ObjectInstantiate(tmpl, parent) : &NewSceneObject(key, parent);
    CallOnCreate(*made);
    madeNew = true;
    instance = made;
  }
  if (!instance) {
    engine::Debug::LogError("SceneObjectManager 加载失败：" + key);
    return nullptr;
  }

  if (madeNew) {
    inUse = createPools.Find(key, hash);  // a new instance's creation may have changed the pools
    ref = engine::Ref<engine::SceneObject>(instance);
  }
  if (!inUse) inUse = &createPools.Set(key, Instances{}, hash);
  inUse->Set(instance->InstanceId(), std::move(ref));
  // Counts fetches per instance, starting at 1. If a delayed recycle was scheduled at 1 and the
  // instance is parked and fetched again, the count is 2 and the timer leaves it alone.
  ++handOuts[instance->InstanceId()];
  AssetsUnloadHandler::MarkUseAssets(key);

  // Runs once the instance is registered but before activation and the final parenting, so a
  // reused instance parked inactive is still inactive here. A failing hook is logged and the fetch
  // carries on.
  if (auto* pooled = instance->GetComponent<PoolObject>()) {
    try {
      pooled->OnFetch();
    } catch (const std::exception& e) {
      engine::Debug::LogError("GetNewObject Error: " + engine::ExceptionText(e));
    }
  }
  // False leaves the active state as it is; it does not deactivate. No position is set here
  // either, and parking moved the instance to s_OutOfRange, so callers place it themselves.
  if (isSetActive) instance->SetActive(true);
  instance->GetPlacement().SetParent(parent, true);
  return instance;
}

// Each call loads through ResourceManager, even for a name loaded before, so the asset cache sees
// one request per new instance. Failure throws rather than returning null.
engine::SceneObject& SceneObjectManager::NewSceneObject(std::string_view name, engine::SceneObject* parent) {
  auto tmpl = ResourceManager::Load<engine::TemplateAsset>(name);
  if (!engine::IsAlive(tmpl)) throw engine::Exception("CreateSceneObject error dont find :" + std::string(name));
  return ObjectInstantiate(tmpl, parent);
}

engine::SceneObject& SceneObjectManager::ObjectInstantiate(const Template& tmpl, engine::SceneObject* parent) {
  if (!engine::IsAlive(tmpl.get())) throw engine::Exception("ObjectInstantiate: the template is null");
  engine::SceneObject& instance = tmpl->Instantiate(parent);
  // Gives the instance the template's plain name, the one KeyOf later turns back into the pool
  // key.
  instance.SetName(tmpl->Name());
  return instance;
}

// Parks an instance: its reference moves to the recycled set, it is moved out of range and put
// under the pool parent, and it leaves the in-use set before OnRecycle runs. Null and destroyed
// instances are ignored.
void SceneObjectManager::DestroySceneObjectByPool(engine::SceneObject* instance, bool isSetInactive) {
  if (!instance || instance->IsDestroyed()) return;
  std::string key = KeyOf(*instance);
  const std::size_t hash = Pools::HashOf(key);  // the same in both pools
  auto id = instance->InstanceId();
  auto* recycled = &RecycledSetOf(key, hash);
  // A second recycle of a parked instance stops here, before OnRecycle could run twice for one
  // fetch.
  if (recycled->Contains(id)) {
    engine::Debug::LogError("DestroySceneObjectByPool:-> Repeat Destroy SceneObject !" + TextOf(*instance));
    return;
  }
  // The in-use set's reference moves over to the recycled set; its entry leaves below.
  auto* inUse = createPools.Find(key, hash);
  auto* inUseRef = inUse ? inUse->Find(id) : nullptr;
  // An instance the in-use set does not know is parked all the same, under a fresh reference; the
  // Erase below then finds nothing and the error is logged.
  recycled->Set(id, inUseRef ? std::move(*inUseRef) : engine::Ref<engine::SceneObject>(instance));
  if (isSetInactive) instance->SetActive(false);
  auto& placement = instance->GetPlacement();
  placement.SetPosition(s_OutOfRange);
  if (instance->Name() != key) instance->SetName(key);
  placement.SetParent(&PoolParent(), true);

  // Leave the in-use set before the hook runs: a throwing OnRecycle must not leave the instance in both sets,
  // where a later fetch could hand it out twice. (Hooks run above may have changed the pools: look again.)
  inUse = createPools.Find(key, hash);
  if (inUse && inUse->Erase(id)) {
  } else {
    engine::Debug::LogError("创建池不存在SceneObject：" + TextOf(*instance) + " 不能回收！");
  }
  // Exceptions from this hook reach the caller, unlike those of OnCreate and OnFetch. The move
  // between the sets is complete by then.
  if (auto* pooled = instance->GetComponent<PoolObject>()) pooled->OnRecycle();
}

// Finds the parked set for the key or makes one, preferring an emptied set from spareSets to a
// newly built one.
SceneObjectManager::Instances& SceneObjectManager::RecycledSetOf(const std::string& key, std::size_t hash) {
  if (auto* set = recyclePools.Find(key, hash)) return *set;
  if (spareSets.empty()) return recyclePools.Set(key, Instances{}, hash);
  Instances& set = recyclePools.Set(key, std::move(spareSets.back()), hash);
  spareSets.pop_back();
  return set;
}

void SceneObjectManager::DropRecycledSet(const std::string& key, std::size_t hash) {
  static constexpr std::size_t kMaxSpare = 16;
  Instances* set = recyclePools.Find(key, hash);
  if (!set) return;
  // The set is cleared and moved out before the erase below destroys its entry. With 16 spares
  // already kept, it is simply erased.
  if (spareSets.size() < kMaxSpare) {
    set->Clear();
    spareSets.push_back(std::move(*set));
  }
  recyclePools.Erase(key, hash);
}

// Zero means no hand-out is on record, since real counts start at 1.
std::uint64_t SceneObjectManager::HandOutSerial(std::int64_t instanceId) {
  auto it = handOuts.find(instanceId);
  return it == handOuts.end() ? 0 : it->second;
}

// Gives the serial of the hand-out an instance is being enabled for. One enabled while still being
// instantiated is not in the in-use set yet, so its count of 0 gives 1, the value GetNewObject is
// about to store. During the later SetActive it is registered, and the count is used unchanged.
std::uint64_t SceneObjectManager::HandOutBeingEnabled(const engine::SceneObject& instance) {
  const std::uint64_t serial = HandOutSerial(instance.InstanceId());
  const Instances* inUse = createPools.Find(KeyOf(instance));
  return inUse && inUse->Contains(instance.InstanceId()) ? serial : serial + 1;
}

bool SceneObjectManager::RecycleIfStillHandedOut(const engine::Ref<engine::SceneObject>& instance, std::uint64_t serial,
                                                 bool isSetInactive) {
  engine::SceneObject* object = instance.Get();
  if (!object || object->IsDestroyed()) return false;
  // A differing count means a newer owner holds the instance, so the old request is dropped. A
  // count of 0 does not block the recycle, as no fetch is on record.
  if (const std::uint64_t now = HandOutSerial(object->InstanceId()); now != serial && now != 0) {
    engine::Debug::Log("Delayed recycle of " + TextOf(*object) + " skipped: it was fetched again meanwhile");
    return false;
  }
  DestroySceneObjectByPool(object, isSetInactive);
  return true;
}

void SceneObjectManager::DestroySceneObjectByPool(engine::SceneObject* instance, float time) {
  if (!instance) return;
  // The instance may be destroyed before the timer fires, so the callback holds a weak reference
  // and the serial as of now, not the raw pointer.
  engine::Ref<engine::SceneObject> ref(instance);
  std::uint64_t serial = HandOutSerial(instance->InstanceId());
  core::Timer::DelayCallBack(time, [ref, serial](core::TimerArgs) { RecycleIfStillHandedOut(ref, serial, true); });
}

void SceneObjectManager::DestroySceneObject(engine::SceneObject* instance) {
  if (!instance || instance->IsDestroyed()) return;
  std::string key = KeyOf(*instance);
  if (auto* pooled = instance->GetComponent<PoolObject>()) pooled->OnObjectDestroy();
  // The set is dropped only when this erase succeeded and emptied it; other instances in use keep
  // it.
  if (auto* inUse = createPools.Find(key); inUse && inUse->Erase(instance->InstanceId()) && inUse->empty())
    createPools.Erase(key);
  handOuts.erase(instance->InstanceId());
  // Must come before Destroy, because the name is read from the instance.
  ResourceManager::DestoryAssetsCounter(instance->Name(), 1);
  instance->GetWorld().Destroy(*instance);
}

// Destroys the parked instances of all names and drops empty in-use sets. Instances still handed
// out are left alone.
void SceneObjectManager::CleanPool() {
  // The names are collected first so that createPools is not changed while ForEach walks it.
  std::vector<std::string> emptySets;
  createPools.ForEach([&](const std::string& name, Instances& set) {
    if (set.empty()) emptySets.push_back(name);
  });
  for (const auto& name : emptySets) createPools.Erase(name);

  // The pool is moved out before the walk, so an OnObjectDestroy hook that calls back into the
  // manager changes the emptied pool, not the one being walked.
  auto pools = std::move(recyclePools);
  recyclePools.Clear();
  pools.ForEach([&](const std::string& name, Instances& set) {
    set.ForEach([&](std::int64_t id, engine::Ref<engine::SceneObject>& ref) {
      // Done before the liveness test, so the counts of instances destroyed elsewhere are cleared
      // as well.
      handOuts.erase(id);
      engine::SceneObject* instance = ref.Get();
      if (!instance || instance->IsDestroyed()) return;
      if (auto* pooled = instance->GetComponent<PoolObject>()) pooled->OnObjectDestroy();
      ResourceManager::DestoryAssetsCounter(name, 1);
      instance->GetWorld().Destroy(*instance);
    });
  });
}

void SceneObjectManager::CleanPoolByName(std::string_view name) {
  engine::Debug::Log("CleanPool :" + std::string(name));
  if (auto* recycled = recyclePools.Find(name)) {
    // Taken out of the pool before the hooks run, for the same reason as in CleanPool.
    Instances set = std::move(*recycled);
    recyclePools.Erase(name);
    set.ForEach([&](std::int64_t id, engine::Ref<engine::SceneObject>& ref) {
      handOuts.erase(id);
      engine::SceneObject* instance = ref.Get();
      if (!instance || instance->IsDestroyed()) return;
      if (auto* pooled = instance->GetComponent<PoolObject>()) pooled->OnObjectDestroy();
      instance->GetWorld().Destroy(*instance);
    });
  }
  // DestroySceneObjectByPool leaves an emptied in-use set in place, which is what this finds.
  // While an instance of the name is still handed out, the set stays.
  if (auto* inUse = createPools.Find(name); inUse && inUse->empty()) {
    createPools.Erase(name);
    ResourceManager::DestoryAssetsCounter(name, 1);
  }
}

bool SceneObjectManager::IsExist(std::string_view objectName) {
  if (objectName.empty()) {
    engine::Debug::LogError("SceneObjectManager objectName is null!");
    return false;
  }
  auto* recycled = recyclePools.Find(objectName);
  auto* inUse = createPools.Find(objectName);
  return (recycled && !recycled->empty()) || (inUse && !inUse->empty());
}

// Tells whether the pools hold anything under this instance's name, not whether they hold this
// instance. The name is used unstripped, so "Coin(Clone)" is not looked up as "Coin".
bool SceneObjectManager::IsExist(const engine::SceneObject* instance) {
  if (!instance || instance->Name().empty()) return false;
  auto* recycled = recyclePools.Find(instance->Name());
  auto* inUse = createPools.Find(instance->Name());
  return (recycled && !recycled->empty()) || (inUse && !inUse->empty());
}

engine::SceneObject& SceneObjectManager::PoolParent() {
  // The parent is held weakly and made again if it was destroyed, for example by a scene change
  // outside play mode, where it is not marked to survive.
  if (engine::SceneObject* parent = s_poolParent.Get(); parent && !parent->IsDestroyed()) return *parent;
  engine::SceneObject& made = engine::SceneObject::Create("ObjectPool");
  if (engine::Application::IsPlaying()) made.MarkSurviveSceneLoads();
  s_poolParent = engine::Ref<engine::SceneObject>(&made);
  return made;
}

// Forgets the references and counts without destroying the instances themselves.
void SceneObjectManager::ResetForTests() {
  s_poolParent.Reset();
  createPools.Clear();
  recyclePools.Clear();
  handOuts.clear();
  spareSets.clear();
}

void SceneObjectTool::ResetTransform(engine::SceneObject& object, bool isLocal) {
  auto& p = object.GetPlacement();
  if (isLocal) {
    p.SetLocalPosition({0, 0, 0});
    p.SetLocalEulerAngles({0, 0, 0});
  } else {
    p.SetPosition({0, 0, 0});
    p.SetEulerAngles({0, 0, 0});
  }
  // Scale is reset locally in both modes; isLocal chooses only how position and rotation are set.
  p.SetLocalScale({1, 1, 1});
}

void SceneObjectTool::SetParentAndReset(engine::SceneObject& child, engine::SceneObject* parent) {
  child.GetPlacement().SetParent(parent, true);
  // Has to follow the parenting, so that the zero position and rotation are relative to the new
  // parent.
  ResetTransform(child, true);
}

}  // namespace res

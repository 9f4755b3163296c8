/*
 * Loads assets by path and keeps reference counts balanced along dependency lists. A load first
 * loads the path's direct dependencies, recursively, then finds or makes the record, then counts
 * one use; GiveBack later walks the same lists to take the references back. The asynchronous
 * routines keep this order across frames, and a fresh load of theirs ends in CompleteAsync. A
 * count that reaches 0 only reports the record to the unload policy; the objects are freed later,
 * through Release or ReleaseAll.
 */
#include "resources/assets_load_controller.h"

#include <algorithm>

#include "engine/base/log.h"
#include "resources/assets_unload_handler.h"
#include "resources/bundle_loader.h"
#include "core/app/scene_behaviour_runtime.h"

namespace res {
namespace {

// Deeper than any real dependency chain; only a loader that reports a cycle gets here.
constexpr int kMaxDependencyDepth = 256;

// Compares by pointer and keeps the cached order: {a, b} joined with {b, c} gives {a, b, c}, so
// First() still returns a. The existing record is extended rather than replaced, which keeps its
// reference count and the pointers already handed out. SetAssets then measures the joined list
// again.
void MergeInto(AssetsData& cached, const AssetsData& fresh) {
  auto objects = cached.Assets();
  for (const auto& a : fresh.Assets())
    if (std::find(objects.begin(), objects.end(), a) == objects.end()) objects.push_back(a);
  cached.SetAssets(std::move(objects));
}

}  // namespace

AssetsLoadController::AssetsLoadController(AssetsLoadType loadType, bool useCache)
    : loadType_(loadType), useCache_(useCache) {
  if (loadType == AssetsLoadType::AssetBundle)
    loader_ = std::make_unique<AssetBundleLoader>(*this);
  else
    loader_ = std::make_unique<ResourcesLoader>(*this);
}

AssetsLoadController::~AssetsLoadController() = default;

AssetsDataPtr AssetsLoadController::LoadAssets(const std::string& path) { return Load(path, std::nullopt); }
AssetsDataPtr AssetsLoadController::LoadAssets(const std::string& path, engine::AssetKind kind) { return Load(path, kind); }

// Synchronous and asynchronous loads both raise the count here. The count goes up before the
// report, so listeners on the use chain see this use included.
void AssetsLoadController::Count(const AssetsDataPtr& record, const std::string& path) {
  if (!useCache_) return;
  record->refCount += 1;
  AssetsUnloadHandler::MarkUseAssets(record, loader_->IsHaveDependencies(path));
}

AssetsDataPtr AssetsLoadController::Load(const std::string& path, std::optional<engine::AssetKind> kind) {
  // 1. Dependencies first, each counted.
  std::vector<std::string> counted;
  const auto& dependencies = loader_->GetAllDependenciesName(path);
  if (!dependencies.empty()) {
    // For A needing B and B needing A, loading A puts [A, B] in loading_; the inner request for A
    // is found there and returns null, so B and then A finish without it.
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end() ||
        loading_.size() >= static_cast<std::size_t>(kMaxDependencyDepth)) {
      engine::Debug::LogError("Dependency cycle at " + path + ": not loaded again");
      return nullptr;
    }
    loading_.push_back(path);
    std::vector<std::string> names = dependencies;  // the loader's list may be rebuilt meanwhile
    // A dependency that fails doesn't stop the load. It is just left out of `counted`, the list of
    // references to return if the path itself fails.
    for (const auto& name : names)
      if (LoadAssets(name) && useCache_) counted.push_back(name);
    loading_.pop_back();
  }

  // 2. Cache test.
  AssetsDataPtr record;
  auto it = assetsCaches_.find(path);
  bool cached = it != assetsCaches_.end();
  // A request without a kind accepts any cached record. With a kind, the record must also hold a
  // live object of that kind; otherwise the path goes through the loader again and the result is
  // joined to the cached record, so earlier holders see the new objects too.
  if (cached && (!kind || engine::IsAlive(it->second->GetAssets(*kind)))) {
    record = it->second;
  } else {
    auto fresh = kind ? loader_->LoadAssets(path, *kind) : loader_->LoadAssets(path);
    if (!fresh) {
      engine::Debug::LogError("资源加载失败：" + path);
      // Nobody could ever give these back: the failed path holds no record that would release them.
      for (const auto& name : counted) DestoryAssetsCounter(name);
      return nullptr;
    }
    if (cached) {
      MergeInto(*it->second, *fresh);
      record = it->second;
    } else {
      record = std::move(fresh);
      if (useCache_) assetsCaches_.emplace(path, record);
    }
  }
  Count(record, path);
  return record;
}

void AssetsLoadController::LoadAsync(const std::string& path, std::optional<engine::AssetKind> assetType,
                                     AssetCallBack callBack) {
  auto* host = core::SceneBehaviourRuntime::Instance();
  // shared_from_this needs a controller already owned by a shared_ptr; on any other it throws. The
  // routine takes its arguments by value because it outlives this call.
  host->StartRoutine(LoadAssetsIEnumerator(shared_from_this(), path, assetType, std::move(callBack)));
}

engine::Routine AssetsLoadController::LoadAssetsIDependencieEnumerator(std::shared_ptr<AssetsLoadController> self,
                                                                       std::string path) {
  // A copy, since the loop below suspends between names and a manifest reload in that time would
  // invalidate a reference to the loader's list.
  std::vector<std::string> names = self->loader_->GetAllDependenciesName(path);
  if (names.empty()) co_return;
  if (std::find(self->loading_.begin(), self->loading_.end(), path) != self->loading_.end()) {
    engine::Debug::LogError("Dependency cycle at " + path + ": not loaded again");
    co_return;
  }
  self->loading_.push_back(path);
  for (const auto& name : names) {
    engine::Routine dependency = LoadAssetsIEnumerator(self, name, std::nullopt, AssetCallBack());
    co_await std::move(dependency);
  }
  // Other routines may have added paths while this one was suspended, so its entry need not be the
  // last one, and pop_back could remove a different path.
  auto at = std::find(self->loading_.begin(), self->loading_.end(), path);
  if (at != self->loading_.end()) self->loading_.erase(at);
}

void AssetsLoadController::CompleteAsync(const std::string& path, AssetsDataPtr record, const AssetCallBack& callBack) {
  if (!record) {
    // The loader has logged the failure; nothing is cached or counted, and the waiter still hears back.
    if (callBack) callBack(nullptr);
    return;
  }
  if (useCache_) {
    // Two loads of one path in flight: the first to finish makes the record, the second joins it.
    auto [it, added] = assetsCaches_.emplace(path, record);
    // With two loads in flight, the first leaves a count of 1 and the second joins that record and
    // makes it 2, so each caller has a reference to give back.
    if (!added) {
      MergeInto(*it->second, *record);
      record = it->second;
    }
  }
  Count(record, path);
  if (callBack) callBack(record->First());
}

engine::Routine AssetsLoadController::LoadAssetsIEnumerator(std::shared_ptr<AssetsLoadController> self,
                                                            std::string path,
                                                            std::optional<engine::AssetKind> assetType,
                                                            AssetCallBack callBack) {
  engine::Routine dependencies = LoadAssetsIDependencieEnumerator(self, path);
  co_await std::move(dependencies);
  // The cache is searched only after the dependencies are done, because another load may have
  // stored this path during those frames.
  if (auto it = self->assetsCaches_.find(path); it != self->assetsCaches_.end()) {
    auto record = it->second;
    self->Count(record, path);
    if (callBack) callBack(record->First());
  } else {
    // Named first: GCC 12 destroys temporaries of a co_await expression twice.
    AssetsDataCallBack completion = [self, path, callBack](AssetsDataPtr record) {
      self->CompleteAsync(path, std::move(record), callBack);
    };
    engine::Routine load = self->loader_->LoadAssetsIEnumerator(path, assetType, std::move(completion));
    co_await std::move(load);
  }
  co_await engine::NextFrame{};
}

void AssetsLoadController::DestoryAssetsCounter(const std::string& path) { GiveBack(path, 0); }

void AssetsLoadController::GiveBack(const std::string& path, int depth) {
  if (depth > kMaxDependencyDepth) {
    engine::Debug::LogError("Dependency cycle at " + path + ": references not given back further");
    return;
  }
  auto it = assetsCaches_.find(path);
  // Without a cache nothing was counted, so the call ends silently here and doesn't go on to the
  // dependencies.
  if (it == assetsCaches_.end()) {
    if (useCache_) engine::Debug::LogError("未加载资源，不能Destroy ：" + path);
    return;
  }
  auto record = it->second;
  record->refCount -= 1;
  // The clamp to 0 keeps one surplus release from cancelling a later load's reference. Reporting
  // the record again does no harm: DiscardAssets ignores one that is not among the used assets.
  if (record->refCount < 0) {
    engine::Debug::LogError("资源引用计数错误：(" + std::to_string(record->refCount) + ") " + record->assetPath);
    record->refCount = 0;
    AssetsUnloadHandler::DiscardAssets(record);
  } else if (record->refCount == 0) {
    AssetsUnloadHandler::DiscardAssets(record);
  }
  // Runs even while the path is still referenced, because each load counted the dependencies too.
  // If A needs B, two loads of A leave A and B at 2 each, and giving A back once leaves both at 1.
  std::vector<std::string> names = loader_->GetAllDependenciesName(path);
  for (const auto& name : names) GiveBack(name, depth + 1);
}

void AssetsLoadController::Release(const std::string& path) {
  auto it = assetsCaches_.find(path);
  if (it == assetsCaches_.end() || it->second->refCount > 0) return;
  // This copy keeps the record alive when the cache entry is erased.
  auto record = it->second;
  UnloadAssets(*record, true);
  assetsCaches_.erase(it);
  engine::Debug::LogWarning("彻底释放" + path);
}

void AssetsLoadController::ReleaseAll(bool isForceAB) {
  // The cache is emptied before anything is unloaded, so a lookup made during the loop can't find
  // a record that is being taken apart.
  auto records = std::move(assetsCaches_);
  assetsCaches_.clear();
  for (auto& [path, record] : records) UnloadAssets(*record, isForceAB);
}

void AssetsLoadController::UnloadAssets(AssetsData& assets, bool isForceAB) {
  if (!useCache_) return;
  // With isForceAB the objects go first, one by one, and the record's list is cleared so that it
  // hands out none of them afterwards. Without it the objects stay in the record and just the
  // bundle is unloaded.
  if (isForceAB && !assets.Assets().empty()) {
    for (const auto& object : assets.Assets()) {
      engine::Debug::LogWarning("释放资源" + (object ? object->ToString() : std::string()));
      UnloadObject(object);
    }
    assets.ClearAssets();
  }
  if (assets.AssetBundle() && assets.AssetBundle()->IsValid()) assets.AssetBundle()->Unload(isForceAB);
}

void AssetsLoadController::UnloadObject(const engine::AssetPtr& obj) {
  if (!engine::IsAlive(obj)) return;
  switch (obj->Kind()) {
    case engine::AssetKind::Shader:
      return;  // shaders stay for the life of the process
    case engine::AssetKind::Template:
      // Templates are destroyed only when they came from a bundle; packaged ones stay with the engine.
      if (loadType_ == AssetsLoadType::AssetBundle) obj->Unload();
      return;
    default:
      engine::Resources::UnloadAsset(*obj);
  }
}

}  // namespace res

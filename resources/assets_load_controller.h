#pragma once
// AssetsLoadController: the one asset cache of the process. It loads by load path through its loader, loads a
// path's dependencies first, keeps each loaded path as an AssetsData record with a reference count, reports
// counted uses and last releases to the unload policy, and unloads records when they are released.
//
// Without `useCache` nothing is kept and nothing is counted: every load gives a fresh record.
//
// Dependencies come from manifests that may be downloaded. The manifest parser refuses cycles; the cache also
// keeps the paths whose dependencies it is loading, so a loader that reports a cycle anyway is logged and cut
// instead of recursing without end.
//
// Main thread only. Asynchronous loads run as routines on the persistent routine host (SceneBehaviourRuntime); they keep the
// controller alive until they end, so replacing the facade's cache mid-load is safe.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/routine.h"
#include "engine/base/text.h"
#include "resources/assets_data.h"
#include "resources/loader.h"

namespace res {

using PathHash = engine::TextHash;

class AssetsLoadController : public std::enable_shared_from_this<AssetsLoadController> {
 public:
  using Cache = std::unordered_map<std::string, AssetsDataPtr, PathHash, std::equal_to<>>;

  AssetsLoadController(AssetsLoadType loadType, bool useCache);
  ~AssetsLoadController();
  AssetsLoadController(const AssetsLoadController&) = delete;
  AssetsLoadController& operator=(const AssetsLoadController&) = delete;

  const Cache& GetLoadAssets() const { return assetsCaches_; }
  LoaderBase& Loader() { return *loader_; }
  AssetsLoadType LoadType() const { return loadType_; }
  bool UseCache() const { return useCache_; }

  // Synchronous loads; null when the path does not load (logged).
  AssetsDataPtr LoadAssets(const std::string& path);
  AssetsDataPtr LoadAssets(const std::string& path, engine::AssetKind kind);
  template <class T>
  AssetsDataPtr LoadAssets(const std::string& path) {
    return LoadAssets(path, T::kKind);
  }

  // Starts the asynchronous load; the callback gets the record's first object, or null when the load failed.
  void LoadAsync(const std::string& path, std::optional<engine::AssetKind> assetType, AssetCallBack callBack);
  static engine::Routine LoadAssetsIEnumerator(std::shared_ptr<AssetsLoadController> self, std::string path,
                                               std::optional<engine::AssetKind> assetType, AssetCallBack callBack);
  static engine::Routine LoadAssetsIDependencieEnumerator(std::shared_ptr<AssetsLoadController> self,
                                                          std::string path);

  // Gives back one reference of the path and of each of its dependencies.
  void DestoryAssetsCounter(const std::string& path);
  void ReleaseAll(bool isForceAB);
  // Unloads and forgets the path when nothing holds a reference.
  void Release(const std::string& path);
  void UnloadAssets(AssetsData& assets, bool isForceAB);
  void UnloadObject(const engine::AssetPtr& obj);

 private:
  AssetsDataPtr Load(const std::string& path, std::optional<engine::AssetKind> kind);
  void Count(const AssetsDataPtr& record, const std::string& path);
  void CompleteAsync(const std::string& path, AssetsDataPtr record, const AssetCallBack& callBack);
  void GiveBack(const std::string& path, int depth);

  Cache assetsCaches_;
  std::unique_ptr<LoaderBase> loader_;
  AssetsLoadType loadType_;
  bool useCache_;
  std::vector<std::string> loading_;  // paths whose dependencies are loading now, outermost first
};

}  // namespace res

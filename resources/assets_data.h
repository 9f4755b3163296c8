#pragma once
// AssetsData: one cached load path of the asset cache, with its reference count and the objects loaded for it.
// AssetsLoadType: where assets come from. LoadState: the progress record of asynchronous loads.

#include <boost/describe/enum.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/assets.h"

namespace res {

enum class AssetsLoadType : std::int32_t { Resources = 0, AssetBundle = 1 };
BOOST_DESCRIBE_ENUM(AssetsLoadType, Resources, AssetBundle)

class UnloadAssetInfo;

class AssetsData {
 public:
  explicit AssetsData(std::string path);

  // The unload policy's entry for this record, so that a counted use of a cached path finds it without a lookup.
  std::weak_ptr<UnloadAssetInfo> unloadInfo;

  int refCount = 0;
  std::string assetName;  // the file name of the path without folder and extension
  std::string assetPath;  // the load path: the cache key

  const std::vector<engine::AssetPtr>& Assets() const { return assets_; }
  // Replaces the objects and measures them.
  void SetAssets(std::vector<engine::AssetPtr> assets);
  void ClearAssets();  // no objects; size 0
  const std::shared_ptr<engine::AssetBundle>& AssetBundle() const { return bundle_; }
  void SetAssetBundle(std::shared_ptr<engine::AssetBundle> bundle);

  // The first object whose kind is exactly T's; null when there is none.
  template <class T>
  std::shared_ptr<T> GetAssets() const {
    for (const auto& a : assets_)
      if (auto t = engine::AssetCast<T>(a)) return t;
    return nullptr;
  }
  engine::AssetPtr GetAssets(engine::AssetKind kind) const;
  engine::AssetPtr First() const { return assets_.empty() ? nullptr : assets_.front(); }

  std::int64_t GetObjectsMemorySize() const { return objectsSize_; }
  std::int64_t GetBundleMemorySize() const { return bundleSize_; }
  std::int64_t GetTotalMemorySize() const { return objectsSize_ + bundleSize_; }

 private:
  std::vector<engine::AssetPtr> assets_;
  std::shared_ptr<engine::AssetBundle> bundle_;
  std::int64_t objectsSize_ = -1;
  std::int64_t bundleSize_ = -1;
};

using AssetsDataPtr = std::shared_ptr<AssetsData>;

class LoadState {
 public:
  bool isDone = false;
  float progress = 0;
  // Done with progress 1, made on first read and shared afterwards.
  static const std::shared_ptr<LoadState>& CompleteState();
};

}  // namespace res

#pragma once
// LoaderBase: what the asset cache asks of a loader. ResourcesLoader: the loader of the packaged resources (no
// dependencies). The asset-bundle loader is in bundle_loader.h.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/routine.h"
#include "resources/assets_data.h"

namespace res {

class AssetsLoadController;
using AssetsDataCallBack = std::function<void(AssetsDataPtr)>;
// An engine object given to load callbacks: the first asset of a record, or null.
using AssetCallBack = std::function<void(engine::AssetPtr)>;


class LoaderBase {
 public:
  explicit LoaderBase(AssetsLoadController& controller) : loadAssetsController(controller) {}
  virtual ~LoaderBase() = default;
  LoaderBase(const LoaderBase&) = delete;
  LoaderBase& operator=(const LoaderBase&) = delete;

  // In slot order.
  virtual engine::Routine LoadAssetsIEnumerator(std::string path, std::optional<engine::AssetKind> resType,
                                                AssetsDataCallBack callBack) = 0;
  virtual AssetsDataPtr LoadAssets(const std::string& path) = 0;
  virtual AssetsDataPtr LoadAssets(const std::string& path, engine::AssetKind kind) = 0;
  // Direct dependencies of a load path, as load paths; none by default.
  virtual const std::vector<std::string>& GetAllDependenciesName(const std::string& name);
  virtual bool IsHaveDependencies(const std::string& name);

  AssetsLoadController& loadAssetsController;

 protected:
  static const std::vector<std::string>& NoDependencies();
};

class ResourcesLoader final : public LoaderBase {
 public:
  using LoaderBase::LoaderBase;

  engine::Routine LoadAssetsIEnumerator(std::string path, std::optional<engine::AssetKind> resType,
                                        AssetsDataCallBack callBack) override;
  AssetsDataPtr LoadAssets(const std::string& path) override;
  AssetsDataPtr LoadAssets(const std::string& path, engine::AssetKind kind) override;

 private:
  AssetsDataPtr Load(const std::string& path, std::optional<engine::AssetKind> kind);
};

}  // namespace res

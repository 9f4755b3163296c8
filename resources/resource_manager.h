#pragma once
// ResourceManager: the static facade through which every asset is asked for by a short resource name. The name
// becomes a load path through the manifest (resources_config_manager.h); the path is the key of the one asset
// cache (assets_load_controller.h), which loads from the packaged resources or from asset bundles and counts
// references.
//
// Initialised once by the launch with the entry object's resource mode and cache switch; from then on every
// part loads through it on the main thread. Before Initialize, loads throw an engine::Exception.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "resources/assets_data.h"
#include "resources/assets_load_controller.h"
#include "resources/resources_config_manager.h"

namespace res {

class ResourceManager {
 public:
  static void Initialize() { Initialize(AssetsLoadType::Resources, false); }
  static void Initialize(AssetsLoadType loadType, bool useCache);

  static AssetsLoadType LoadType() { return s_loadType; }
  static bool UseCache() { return s_useCache; }
  // Changes only what the unload policy reads; the live cache keeps the value it was made with.
  static void SetUseCache(bool useCache) { s_useCache = useCache; }
  static const std::shared_ptr<AssetsLoadController>& GetLoadAssetsController() { return s_controller; }

  // The first asset of the named resource; null when loading failed.
  static engine::AssetPtr Load(std::string_view name);
  // The asset of exactly type T; null with an error line when there is none.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view name) {
    return engine::AssetCast<T>(Load(name, T::kKind));
  }
  static engine::AssetPtr Load(std::string_view name, engine::AssetKind kind);
  // The text of the named text asset; empty when there is none.
  static std::optional<std::string> LoadText(std::string_view name);

  static void LoadAsync(std::string_view name, AssetCallBack callBack);
  static void LoadAsync(std::string_view name, std::optional<engine::AssetKind> resType, AssetCallBack callBack);

  // Gives back `times` references (one when times < 2); names outside the manifest are ignored.
  static void DestoryAssetsCounter(const engine::Asset& obj, int times) { DestoryAssetsCounter(obj.Name(), times); }
  static void DestoryAssetsCounter(std::string_view name, int times);
  static void Release(std::string_view name);
  static void ReleaseByPath(const std::string& path);
  static void ReleaseAll(bool isForceAB);
  static bool GetResourceIsExist(std::string_view name);

  // Back to a fresh process (no cache, packaged mode, manifest forgotten). For tests.
  static void ResetForTests();

 private:
  static AssetsLoadController& Controller();

  static inline AssetsLoadType s_loadType = AssetsLoadType::Resources;
  static inline bool s_useCache = false;
  static inline std::shared_ptr<AssetsLoadController> s_controller;
};

}  // namespace res

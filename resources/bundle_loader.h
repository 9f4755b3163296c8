#pragma once
// Loading from asset bundles: AssetsManifestManager reads the bundle manifest (the bundle "StreamingAssets" with
// its object "AssetBundleManifest") and turns its dependency lists into load paths; AssetBundleLoader is the
// cache's loader in bundle mode: one bundle file per resource, every object of it loaded.
//
// The manifest is read on the first dependency question and kept; LoadAssetsManifest reads it again (the hot
// update calls it after storing new files). A manifest that cannot be opened or parsed is logged and the one
// read before stays in force, so a broken download cannot take the dependency lists away.
//
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "resources/loader.h"

namespace res {

class AssetsManifestManager {
 public:
  static constexpr std::string_view c_ManifestFileName = "StreamingAssets";
  static constexpr std::string_view c_ManifestObjectName = "AssetBundleManifest";

  static void Initialize();
  static void LoadAssetsManifest();
  static void LoadDependenciePaths();

  // Load paths of the direct dependencies of a load path.
  static const std::vector<std::string>& GetAllDependenciesPaths(const std::string& path);
  // Whether other bundles depend on the bundle at that load path.
  static bool IsHaveDependencies(const std::string& path);
  static std::shared_ptr<engine::AssetBundleManifest> GetManifest();
  static engine::Hash128 GetHash(std::string_view bundleName);
  // Bundle file name -> file names of its direct dependencies; a new map on every call.
  static std::map<std::string, std::vector<std::string>> GetDependencieNamesDic();

  static void ResetForTests();

 private:
  static inline bool s_isInit = false;
  static inline std::shared_ptr<engine::AssetBundleManifest> s_manifest;
  static inline std::unordered_map<std::string, std::vector<std::string>> dependenciePathsDic;
  static inline std::vector<std::string> dependencieOrder;  // keys of the map in manifest order
  static inline std::vector<std::string> hasDependenciesPathList;
};

class AssetBundleLoader final : public LoaderBase {
 public:
  using LoaderBase::LoaderBase;

  engine::Routine LoadAssetsIEnumerator(std::string path, std::optional<engine::AssetKind> resType,
                                        AssetsDataCallBack callBack) override;
  AssetsDataPtr LoadAssets(const std::string& path) override;
  // The same untyped load: the cache picks the typed object.
  AssetsDataPtr LoadAssets(const std::string& path, engine::AssetKind kind) override;
  const std::vector<std::string>& GetAllDependenciesName(const std::string& path) override;
  bool IsHaveDependencies(const std::string& path) override;

  // Null (logged) when the file does not open as a bundle.
  std::shared_ptr<engine::AssetBundle> LoadAssetBundle(std::string path);
};

}  // namespace res

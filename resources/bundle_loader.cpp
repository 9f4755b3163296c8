/*
 * Opens asset bundles and answers which bundles depend on which. The manifest is read once on
 * first need, or again by a direct LoadAssetsManifest call, and its bundle names are turned into
 * load paths, the same keys the asset cache uses. The loader passes dependency questions to these
 * tables and builds a record from each bundle it opens, either at once or as a routine over
 * several frames. It neither caches nor counts; that is left to the controller that calls it.
 */
#include "resources/bundle_loader.h"

#include <algorithm>

#include "core/io/path_utils.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "resources/hot_update_record.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"

namespace res {
namespace {

// Searching resumes after the inserted text, so a replacement that contains `from` isn't replaced
// again. `from` must not be empty: an empty pattern matches everywhere and the loop would never
// end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Gives functions that return a reference something lasting to refer to when there is no list.
const std::vector<std::string>& None() {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace

// ---- AssetsManifestManager ----

void AssetsManifestManager::Initialize() {
  if (s_isInit) return;
  // Set before the load, so a query made while loading doesn't start a second one. It also stays
  // set after a failure, so later queries don't open the file again; a direct LoadAssetsManifest
  // call does.
  s_isInit = true;
  LoadAssetsManifest();
}

void AssetsManifestManager::LoadAssetsManifest() {
  s_isInit = true;
  std::string file;
  if (HotUpdateRecord::GetBool(HotUpdateRecord::c_UseHotUpdateKey, false)) {
    engine::Debug::Log("LoadAssetsManifest 读取沙盒路径");
    file = ResourcesConfigManager::DownloadPath(c_ManifestFileName);
  } else {
    engine::Debug::Log("LoadAssetsManifest 读取stream路径");
    file = ResourcesConfigManager::StreamingPath(c_ManifestFileName);
  }
  engine::Debug::Log(file);
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromFile(file, &error);
  std::shared_ptr<engine::AssetBundleManifest> manifest;
  if (bundle) {
    manifest = bundle->LoadAsset<engine::AssetBundleManifest>(c_ManifestObjectName);
    // Closes the bundle but leaves the loaded manifest object usable, which is why it can be kept
    // in s_manifest afterwards.
    bundle->Unload(false);
    if (!manifest) error = "no valid " + std::string(c_ManifestObjectName) + " in it";
  }
  // Returning here leaves an earlier manifest and its tables untouched, so a failed reload keeps
  // the previous answers.
  if (!manifest) {
    engine::Debug::LogError("LoadAssetsManifest fail: " + file + ": " + error);
    return;
  }
  s_manifest = std::move(manifest);
  LoadDependenciePaths();
}

void AssetsManifestManager::LoadDependenciePaths() {
  dependenciePathsDic.clear();
  dependencieOrder.clear();
  hasDependenciesPathList.clear();
  if (!s_manifest) return;
  // Paths are built for the load type in force now; the tables don't follow a later change until
  // they are rebuilt.
  auto type = ResourceManager::LoadType();
  auto pathOf = [&](const std::string& name) -> std::optional<std::string> {
    if (!ResourcesConfigManager::IsSafeBundleName(name)) {
      engine::Debug::LogError("LoadDependenciePaths: refused bundle name ->" + name + "<-");
      return std::nullopt;
    }
    return ResourcesConfigManager::GetLoadPathBase(type, name);
  };
  // Only direct dependencies are stored, because the controller reaches deeper ones by loading
  // each dependency in turn. A refused name gets no entry of its own and is left out of other
  // bundles' lists. If two names give the same path, the first one stays.
  for (const auto& name : s_manifest->GetAllAssetBundles()) {
    auto key = pathOf(name);
    if (!key) continue;
    std::vector<std::string> paths;
    for (const auto& dep : s_manifest->GetDirectDependencies(name))
      if (auto p = pathOf(dep)) paths.push_back(std::move(*p));
    if (dependenciePathsDic.emplace(*key, std::move(paths)).second) dependencieOrder.push_back(*key);
  }
  // Collects the bundles that others need. If "ui" needs "common" and "common" needs nothing, only
  // "common" is listed, and its file is then not closed early.
  for (const auto& key : dependencieOrder) {
    bool needed = std::any_of(dependenciePathsDic.begin(), dependenciePathsDic.end(), [&](const auto& entry) {
      return std::find(entry.second.begin(), entry.second.end(), key) != entry.second.end();
    });
    if (needed) hasDependenciesPathList.push_back(key);
  }
}

// The reference points into the table and is valid only until the next rebuild, so a caller that
// loads or suspends while using it needs a copy. An empty table answers with no dependencies and
// no message; an unknown path in a filled table is logged.
const std::vector<std::string>& AssetsManifestManager::GetAllDependenciesPaths(const std::string& path) {
  if (!s_isInit) Initialize();
  if (dependenciePathsDic.empty()) return None();
  if (auto it = dependenciePathsDic.find(path); it != dependenciePathsDic.end()) return it->second;
  engine::Debug::LogError("没找到依赖 GetAllDependenciesName.Name :" + path + " dependencieNamesDic=>" +
                          std::to_string(dependenciePathsDic.size()));
  return None();
}

// Tells whether some bundle lists this path as a dependency, not whether the path has dependencies
// itself.
bool AssetsManifestManager::IsHaveDependencies(const std::string& path) {
  if (!s_isInit) Initialize();
  return std::find(hasDependenciesPathList.begin(), hasDependenciesPathList.end(), path) != hasDependenciesPathList.end();
}

std::shared_ptr<engine::AssetBundleManifest> AssetsManifestManager::GetManifest() {
  if (!s_isInit) Initialize();
  return s_manifest;
}

// Without a manifest the result is a default-constructed hash.
engine::Hash128 AssetsManifestManager::GetHash(std::string_view bundleName) {
  auto manifest = GetManifest();
  return manifest ? manifest->GetAssetBundleHash(bundleName) : engine::Hash128{};
}

// Doesn't trigger initialisation, so the result is empty before the manifest is loaded. Folders
// are dropped, so paths that share a file name are merged under one key.
std::map<std::string, std::vector<std::string>> AssetsManifestManager::GetDependencieNamesDic() {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& key : dependencieOrder) {
    auto& names = out[core::PathUtils::GetFileName(key)];
    for (const auto& dep : dependenciePathsDic[key]) names.push_back(core::PathUtils::GetFileName(dep));
  }
  return out;
}

void AssetsManifestManager::ResetForTests() {
  s_isInit = false;
  s_manifest.reset();
  dependenciePathsDic.clear();
  dependencieOrder.clear();
  hasDependenciesPathList.clear();
}

// ---- AssetBundleLoader ----

std::shared_ptr<engine::AssetBundle> AssetBundleLoader::LoadAssetBundle(std::string path) {
  if (engine::Application::Platform() == engine::RuntimePlatform::Android) {
    ReplaceAll(path, "jar:file://", "");
    ReplaceAll(path, "apk!/assets", "apk!assets");
  }
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromFile(path, &error);
  if (!bundle) engine::Debug::LogError("Load Sources failed! path: " + path);
  return bundle;
}

AssetsDataPtr AssetBundleLoader::LoadAssets(const std::string& path) {
  auto bundle = LoadAssetBundle(path);
  if (!bundle) return nullptr;
  auto record = std::make_shared<AssetsData>(path);
  // The objects are loaded before the bundle pointer is moved into the record, as `bundle` is
  // empty after that.
  record->SetAssets(bundle->LoadAllAssets());
  record->SetAssetBundle(std::move(bundle));
  return record;
}

// The kind is ignored and the whole bundle is loaded, so the one record can also serve later
// requests for other kinds.
AssetsDataPtr AssetBundleLoader::LoadAssets(const std::string& path, engine::AssetKind) { return LoadAssets(path); }

const std::vector<std::string>& AssetBundleLoader::GetAllDependenciesName(const std::string& path) {
  return AssetsManifestManager::GetAllDependenciesPaths(path);
}

bool AssetBundleLoader::IsHaveDependencies(const std::string& path) {
  return AssetsManifestManager::IsHaveDependencies(path);
}

engine::Routine AssetBundleLoader::LoadAssetsIEnumerator(std::string path, std::optional<engine::AssetKind> resType,
                                                         AssetsDataCallBack callBack) {
  // Held in the routine's own frame, so the request stays alive while the routine waits on it.
  auto open = std::make_shared<engine::AssetBundleCreateRequest>(path);
  co_await *open;
  AssetsDataPtr record;
  if (auto bundle = open->Bundle()) {
    co_await engine::NextFrame{};  // loading the objects is a step of its own
    record = std::make_shared<AssetsData>(path);
    record->SetAssets(bundle->LoadAllAssets(resType));
    // The record keeps its bundle, as a synchronous load's does, so releasing it closes the file.
    record->SetAssetBundle(bundle);
  } else {
    engine::Debug::LogError("Load Sources failed! path: " + path);
  }
  // Called on failure too, with a null record, so the waiting side always gets an answer. The
  // frame wait after it delays only the end of the routine, not the delivery.
  if (callBack) callBack(record);
  co_await engine::NextFrame{};
}

}  // namespace res

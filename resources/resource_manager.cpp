/*
 * Resolves short resource names to load paths and hands them to one shared controller that does
 * the loading and releasing. A load takes the controller first, then asks ResourcesConfigManager
 * for the path under the current load type. The controller, the load type and the cache switch are
 * static state set together by Initialize, so a path is built for the same mode the controller was
 * made with.
 */
#include "resources/resource_manager.h"

#include "engine/base/application.h"
#include "resources/bundle_loader.h"

namespace res {

void ResourceManager::Initialize(AssetsLoadType loadType, bool useCache) {
  // Outside play mode the cache is off whatever was asked. In play, bundle mode forces it on:
  // AssetBundle with useCache false still gives true.
  s_useCache = engine::Application::IsPlaying() && (useCache || loadType == AssetsLoadType::AssetBundle);
  s_loadType = loadType;
  // A second Initialize empties the old controller before it is replaced, since later releases
  // reach only the new one.
  if (s_controller) s_controller->ReleaseAll(true);
  s_controller = std::make_shared<AssetsLoadController>(loadType, s_useCache);
}

AssetsLoadController& ResourceManager::Controller() {
  if (!s_controller) throw engine::Exception("ResourceManager is not initialised: no asset cache to load through");
  return *s_controller;
}

engine::AssetPtr ResourceManager::Load(std::string_view name) {
  // Taken before the path lookup, so an uninitialised manager reports that cause instead of a
  // manifest error.
  auto& controller = Controller();
  auto record = controller.LoadAssets(ResourcesConfigManager::GetLoadPath(s_loadType, name));
  return record ? record->First() : nullptr;
}

engine::AssetPtr ResourceManager::Load(std::string_view name, engine::AssetKind kind) {
  auto& controller = Controller();
  auto record = controller.LoadAssets(ResourcesConfigManager::GetLoadPath(s_loadType, name), kind);
  engine::AssetPtr asset = record ? record->GetAssets(kind) : nullptr;
  // The asset can be non-null yet no longer alive. Both cases are logged, and the pointer is
  // returned as it is, so callers test IsAlive too.
  if (!engine::IsAlive(asset)) {
    engine::Debug::LogError("Error=> Load Name :" + std::string(name) + "  Type:" +
                            std::string(engine::AssetKindTypeName(kind)) + "\n Load Object:" +
                            (asset ? asset->ToString() : std::string()));
  }
  return asset;
}

std::optional<std::string> ResourceManager::LoadText(std::string_view name) {
  auto text = Load<engine::TextAsset>(name);
  if (!engine::IsAlive(text)) return std::nullopt;
  return text->Text();
}

void ResourceManager::LoadAsync(std::string_view name, AssetCallBack callBack) {
  LoadAsync(name, std::nullopt, std::move(callBack));
}

void ResourceManager::LoadAsync(std::string_view name, std::optional<engine::AssetKind> resType, AssetCallBack callBack) {
  auto& controller = Controller();
  controller.LoadAsync(ResourcesConfigManager::GetLoadPath(s_loadType, name), resType, std::move(callBack));
}

void ResourceManager::DestoryAssetsCounter(std::string_view name, int times) {
  // GetLoadPath throws for an unknown name; this check makes giving back such a name a no-op.
  if (!ResourcesConfigManager::GetIsExitRes(name)) return;
  auto path = ResourcesConfigManager::GetLoadPath(s_loadType, name);
  auto& controller = Controller();
  int count = times < 2 ? 1 : times;
  for (int i = 0; i < count; ++i) controller.DestoryAssetsCounter(path);
}

void ResourceManager::Release(std::string_view name) {
  auto path = ResourcesConfigManager::GetLoadPath(s_loadType, name);
  Controller().Release(path);
}

void ResourceManager::ReleaseByPath(const std::string& path) { Controller().Release(path); }

void ResourceManager::ReleaseAll(bool isForceAB) {
  if (s_controller) s_controller->ReleaseAll(isForceAB);
}

bool ResourceManager::GetResourceIsExist(std::string_view name) { return ResourcesConfigManager::GetIsExitRes(name); }

void ResourceManager::ResetForTests() {
  if (s_controller) s_controller->ReleaseAll(true);
  s_controller.reset();
  s_loadType = AssetsLoadType::Resources;
  s_useCache = false;
  ResourcesConfigManager::ClearConfig();
  AssetsManifestManager::ResetForTests();
}

}  // namespace res

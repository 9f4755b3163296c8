/*
 * Loads one packaged asset by path, either at once or as a routine, and wraps it in an AssetsData
 * record. Both ways look the asset up without its extension but keep the full path in the record,
 * and a missing asset gives a logged error and a null record.
 */
#include "resources/loader.h"

#include "core/io/path_utils.h"
#include "engine/base/log.h"

namespace res {

const std::vector<std::string>& LoaderBase::NoDependencies() {
  // Static because callers receive a reference, which must outlive the call.
  static const std::vector<std::string> none;
  return none;
}

const std::vector<std::string>& LoaderBase::GetAllDependenciesName(const std::string&) { return NoDependencies(); }
bool LoaderBase::IsHaveDependencies(const std::string&) { return false; }

AssetsDataPtr ResourcesLoader::Load(const std::string& path, std::optional<engine::AssetKind> kind) {
  auto asset = engine::Resources::Load(core::PathUtils::RemoveExtension(path), kind);
  if (!asset) {
    engine::Debug::LogError("加载失败,Path:" + path);
    return nullptr;
  }
  auto record = std::make_shared<AssetsData>(path);
  record->SetAssets({std::move(asset)});
  return record;
}

AssetsDataPtr ResourcesLoader::LoadAssets(const std::string& path) { return Load(path, std::nullopt); }
AssetsDataPtr ResourcesLoader::LoadAssets(const std::string& path, engine::AssetKind kind) { return Load(path, kind); }

// The path and callback are taken by value so that the routine still owns them after it suspends.
engine::Routine ResourcesLoader::LoadAssetsIEnumerator(std::string path, std::optional<engine::AssetKind> resType,
                                                       AssetsDataCallBack callBack) {
  auto request = engine::Resources::LoadAsync(core::PathUtils::RemoveExtension(path), resType);
  co_await *request;
  AssetsDataPtr record;
  if (request->GetAsset()) {
    record = std::make_shared<AssetsData>(path);
    record->SetAssets({request->GetAsset()});
  } else {
    engine::Debug::LogError("加载失败,Path:" + path);
  }
  // Called on failure too, with null, and before the final wait, so the callback runs ahead of the
  // routine's end.
  if (callBack) callBack(record);
  co_await engine::EndOfFrame{};
}

}  // namespace res

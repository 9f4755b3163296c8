/*
 * Ranks unused assets for unloading and closes idle bundle files. MakeUseLogic puts an entry among
 * the used assets, DiscardAssets moves it to the unused map and the sorted list, and the next use
 * moves it back, so a path is in one of the two maps at a time. UnloadOne and UnloadAll take
 * entries from the list and ask the facade to release their paths. Separately, a marked use may
 * queue a bundle file, and LateUpdate, which has to run once a frame, counts its delay down.
 */
#include "resources/assets_unload_handler.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "resources/resource_manager.h"

namespace res {

float UnloadAssetInfo::GetFrequency() const { return GetFrequency(engine::Time::RealtimeSinceStartup()); }

// An asset discarded at 10 s and used 3 times scores (40 - 10) / 3 = 10 at 40 s; one discarded at
// 25 s and used once scores 15 and is unloaded before it.
float UnloadAssetInfo::GetFrequency(double now) const {
  // Every entry has at least one use; the guard only keeps a hand-made entry from dividing by zero.
  return static_cast<float>((now - discardTime) / std::max(useTimes, 1));
}

UnloadAssetInfoPtr AssetsUnloadHandler::MakeUseLogic(const std::string& path, const AssetsDataPtr& assets,
                                                     bool isHaveDependencies) {
  // The record's weak link saves the map lookups while the entry is in use. An entry found idle
  // must still take the branches below, which move it out of the unused map and list.
  UnloadAssetInfoPtr info = assets ? assets->unloadInfo.lock() : nullptr;
  if (info && info->inUse) {
    // A further use of an asset in use: the common case of every cached load.
  } else if (auto it = noUsedAssetsDic.find(path); it != noUsedAssetsDic.end()) {
    info = it->second;
    noUsedAssetsDic.erase(it);
    RemoveFromList(info);
    usedAssetsDic[path] = info;
  } else if (auto used = usedAssetsDic.find(path); used != usedAssetsDic.end()) {
    info = used->second;
  } else {
    info = std::make_shared<UnloadAssetInfo>();
    info->assetsName = assets ? assets->assetName : path;
    info->isHaveDependencies = isHaveDependencies;
    usedAssetsDic.emplace(path, info);
  }
  info->inUse = true;
  // A path loaded again after its release arrives with a new record: the entry is tied to it and
  // keeps its old use count. The entry owns the record and the record points back weakly, so the
  // two don't keep each other alive.
  if (assets && info->assets != assets) {
    info->assets = assets;
    assets->unloadInfo = info;
  }
  info->useTimes += 1;
  return info;
}

void AssetsUnloadHandler::MarkUseAssets(const AssetsDataPtr& assets, bool isHaveDependencies) {
  if (!assets) return;
  s_onMarkUse.Raise(assets, isHaveDependencies);
  auto info = MakeUseLogic(assets->assetPath, assets, isHaveDependencies);
  const auto& bundle = assets->AssetBundle();
  if (bundle && bundle->IsValid() && !isHaveDependencies) {
    // A new use restarts the countdown of an entry already waiting.
    info->unloadBundleTime = c_UnloadBundleDelay;
    if (!unloadBundleQue.Contains(assets->assetPath)) unloadBundleQue.Set(assets->assetPath, info);
  }
}

void AssetsUnloadHandler::MarkUseAssets(const std::string& assetsName) {
  s_onMarkUseByName.Raise(assetsName);
  if (!ResourceManager::UseCache() || !ResourcesConfigManager::GetIsExitRes(assetsName)) return;
  const std::string path = ResourcesConfigManager::GetLoadPath(ResourceManager::LoadType(), assetsName);
  // Only an asset already in use is counted; an idle or unknown one gets no entry from a name
  // alone. The null record leaves the entry's present record in place, and `true` would matter
  // only for a new entry.
  if (usedAssetsDic.contains(path)) MakeUseLogic(path, nullptr, true);
}

void AssetsUnloadHandler::DiscardAssets(const AssetsDataPtr& assets) {
  if (!assets) return;
  s_onDiscard.Raise(assets);
  // A record already discarded is not in the used map, so a second report returns here and can't
  // put a duplicate in the list.
  auto it = usedAssetsDic.find(assets->assetPath);
  if (it == usedAssetsDic.end()) return;
  auto info = it->second;
  usedAssetsDic.erase(it);
  info->inUse = false;
  noUsedAssetsDic[assets->assetPath] = info;
  // One clock reading serves the whole sort. Scores that changed between comparisons could break
  // the consistent ordering that std::stable_sort requires.
  const double now = engine::Time::RealtimeSinceStartup();
  info->discardTime = static_cast<float>(now);
  noUsedAssetsList.push_back(info);
  std::stable_sort(noUsedAssetsList.begin(), noUsedAssetsList.end(),
                   [now](const UnloadAssetInfoPtr& x, const UnloadAssetInfoPtr& y) {
                     return x->GetFrequency(now) > y->GetFrequency(now);
                   });
}

int AssetsUnloadHandler::SortNoUsedAssetsInfo(const UnloadAssetInfo& x, const UnloadAssetInfo& y) {
  const float fx = x.GetFrequency(), fy = y.GetFrequency();
  if (fx < fy) return 1;
  if (fx > fy) return -1;
  return 0;
}

void AssetsUnloadHandler::RemoveFromList(const UnloadAssetInfoPtr& info) {
  auto at = std::find(noUsedAssetsList.begin(), noUsedAssetsList.end(), info);
  if (at != noUsedAssetsList.end()) noUsedAssetsList.erase(at);
}

void AssetsUnloadHandler::Release(const UnloadAssetInfoPtr& info) {
  if (!info->assets) return;
  const std::string path = info->assets->assetPath;
  // Dropped before the release, so LateUpdate doesn't go on counting down a path that is being
  // given up.
  unloadBundleQue.Erase(path);
  // The facade unloads only what nothing references; with no cache there is nothing left to unload.
  if (ResourceManager::GetLoadAssetsController()) ResourceManager::ReleaseByPath(path);
}

void AssetsUnloadHandler::UnloadOne() {
  if (noUsedAssetsList.empty()) return;
  // Taken off the list whether or not the facade then unloads it, so a path still referenced is
  // not offered again until its next discard.
  auto info = noUsedAssetsList.front();
  noUsedAssetsList.erase(noUsedAssetsList.begin());  // it stays among the unused until its next use
  Release(info);
}

void AssetsUnloadHandler::UnloadAll() {
  // The list is moved out first, so a discard triggered by a release adds to the fresh list and
  // doesn't disturb this loop.
  auto list = std::move(noUsedAssetsList);
  noUsedAssetsList.clear();
  for (const auto& info : list) Release(info);
}

void AssetsUnloadHandler::LateUpdate() {
  if (unloadBundleQue.empty()) return;
  const float step = engine::Time::DeltaTime();
  for (const std::string& path : unloadBundleQue.Keys()) {
    UnloadAssetInfoPtr* slot = unloadBundleQue.Find(path);
    UnloadAssetInfoPtr info = slot ? *slot : nullptr;
    if (!info || !info->assets) {
      unloadBundleQue.Erase(path);
      engine::Debug::LogError("Unload res is null .name:" + path);
      return;
    }
    // With steps of 0.5 s a delay of 5 s reaches 0 on the tenth frame, and 0 already closes the
    // file.
    info->unloadBundleTime -= step;
    if (info->unloadBundleTime > 0) continue;
    // Closes the file only; the objects loaded from it stay with the cache record.
    if (const auto& bundle = info->assets->AssetBundle(); bundle && bundle->IsValid()) bundle->Unload(false);
    // Sets the record's bundle size to 0 as well, and with no bundle left, later uses don't queue
    // the path again.
    info->assets->SetAssetBundle(nullptr);
    unloadBundleQue.Erase(path);
    return;  // one file a frame
  }
}

// Records hold their entries weakly, so once these containers let go and nothing else holds an
// entry, the next use starts a new one with a count of 0.
void AssetsUnloadHandler::ResetForTests() {
  usedAssetsDic.clear();
  noUsedAssetsDic.clear();
  noUsedAssetsList.clear();
  unloadBundleQue.Clear();
}

}  // namespace res

#pragma once
// AssetsUnloadHandler: the bookkeeping that decides which cached assets to unload first when memory runs short.
//
// Every counted use of a cache record is marked; a record whose reference count falls to 0 moves to the unused
// list, sorted so that the asset unused longest in relation to its number of uses comes first; bundle files
// that no other bundle depends on are closed 5 seconds (frame time) after their last use, keeping the objects
// already loaded from them. An asset's entry lives for the process, so its use count keeps growing.
//
// Entries are keyed by load path, the cache's own key: two resources whose files share a name ("UI/Icon" and
// "Game/Icon") are two entries, so one's release never takes the other's place in the list. A use by name (from
// the pool) is resolved to its load path through the manifest.
//
// The chains below see every report as it arrives, before the bookkeeping acts on it.
//
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/multicast.h"
#include "resources/assets_data.h"
#include "resources/free_list_map.h"

namespace res {

// One asset in use or unused.
class UnloadAssetInfo {
 public:
  std::string assetsName;            // the cache record's asset name
  int useTimes = 0;                  // counted uses since the entry was made
  float discardTime = 0;             // real seconds since start-up when it last became unused
  bool isHaveDependencies = false;   // other bundles depend on its bundle: its file is never closed early
  AssetsDataPtr assets;              // the latest cache record given
  float unloadBundleTime = 0;        // seconds left before its bundle file is closed
  bool inUse = false;                // among the used assets (else among the unused)

  // Seconds unused per use, now; larger unloads first.
  float GetFrequency() const;
  float GetFrequency(double now) const;
};
using UnloadAssetInfoPtr = std::shared_ptr<UnloadAssetInfo>;

class AssetsUnloadHandler {
 public:
  using InfoMap = std::unordered_map<std::string, UnloadAssetInfoPtr, TextHash, std::equal_to<>>;
  using BundleQueue = FreeListMap<std::string, UnloadAssetInfoPtr, TextHash>;

  static constexpr float c_UnloadBundleDelay = 5.0f;

  // A counted use of a cache record; `isHaveDependencies`: other bundles depend on its bundle.
  static void MarkUseAssets(const AssetsDataPtr& assets, bool isHaveDependencies);
  // A use by resource name, from the scene-object pool: one more use of an asset in use, when caching.
  static void MarkUseAssets(const std::string& assetsName);
  // The common step: the entry of `path`, made or moved back to the used assets, with one more use.
  static UnloadAssetInfoPtr MakeUseLogic(const std::string& path, const AssetsDataPtr& assets, bool isHaveDependencies);
  // The record's reference count reached 0 (or was clamped there).
  static void DiscardAssets(const AssetsDataPtr& assets);
  // The order of the unused list: 1 when x comes after y.
  static int SortNoUsedAssetsInfo(const UnloadAssetInfo& x, const UnloadAssetInfo& y);

  // Releases the first unused asset; all of them.
  static void UnloadOne();
  static void UnloadAll();
  // Advances the bundle-file countdowns by the frame's time step; closes at most one file.
  static void LateUpdate();

  static const InfoMap& UsedAssets() { return usedAssetsDic; }
  static const InfoMap& NoUsedAssets() { return noUsedAssetsDic; }
  static const std::vector<UnloadAssetInfoPtr>& NoUsedAssetsList() { return noUsedAssetsList; }
  static BundleQueue& UnloadBundleQueue() { return unloadBundleQue; }

  static inline engine::Multicast<const AssetsDataPtr&, bool> s_onMarkUse;
  static inline engine::Multicast<const std::string&> s_onMarkUseByName;
  static inline engine::Multicast<const AssetsDataPtr&> s_onDiscard;

  // Back to empty bookkeeping (the chains stay). For tests.
  static void ResetForTests();

 private:
  static void RemoveFromList(const UnloadAssetInfoPtr& info);
  static void Release(const UnloadAssetInfoPtr& info);

  static inline InfoMap usedAssetsDic;
  static inline InfoMap noUsedAssetsDic;
  static inline std::vector<UnloadAssetInfoPtr> noUsedAssetsList;
  static inline BundleQueue unloadBundleQue;
};

}  // namespace res

#pragma once
// AssetsUnloadHandler: where the asset cache and the pool report uses and last releases, for the unload policy.
//
// The policy's bookkeeping (used and unused assets, the unload order, the bundle-file countdown) is a later
// step; until it exists these calls only raise the chains below, so that observers (and tests) can see every
// report in order. Nothing in the cache depends on what the policy does with them.

#include <string>

#include "engine/multicast.h"
#include "resources/assets_data.h"

namespace res {

class AssetsUnloadHandler {
 public:
  // A counted use of a cache record; `isHaveDependencies`: other bundles depend on its bundle.
  static void MarkUseAssets(const AssetsDataPtr& assets, bool isHaveDependencies);
  // A use by name, from the scene-object pool.
  static void MarkUseAssets(const std::string& assetsName);
  // The record's reference count reached 0 (or was clamped there).
  static void DiscardAssets(const AssetsDataPtr& assets);

  static inline engine::Multicast<const AssetsDataPtr&, bool> s_onMarkUse;
  static inline engine::Multicast<const std::string&> s_onMarkUseByName;
  static inline engine::Multicast<const AssetsDataPtr&> s_onDiscard;
};

}  // namespace res

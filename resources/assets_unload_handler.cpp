#include "resources/assets_unload_handler.h"

namespace res {

void AssetsUnloadHandler::MarkUseAssets(const AssetsDataPtr& assets, bool isHaveDependencies) {
  if (!assets) return;
  s_onMarkUse.Raise(assets, isHaveDependencies);
}

void AssetsUnloadHandler::MarkUseAssets(const std::string& assetsName) { s_onMarkUseByName.Raise(assetsName); }

void AssetsUnloadHandler::DiscardAssets(const AssetsDataPtr& assets) {
  if (!assets) return;
  s_onDiscard.Raise(assets);
}

}  // namespace res

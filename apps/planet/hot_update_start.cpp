/*
 * Starts the hot update from a given address when the game loads asset bundles, and logs how it
 * ended.
 */
#include "hot_update_start.h"

#include <boost/describe/enum_to_string.hpp>

#include "engine/base/log.h"
#include "resources/hot_update_manager.h"
#include "resources/resource_manager.h"

namespace planet {

void StartHotUpdate(const std::string& url) {
  if (res::ResourceManager::LoadType() != res::AssetsLoadType::AssetBundle) {
    engine::Debug::Log("planet: hot update skipped: the game loads packaged resources");
    return;
  }
  res::HotUpdateManager::StartHotUpdate(url, [](const res::HotUpdateStatusInfo& info) {
    using S = res::HotUpdateStatusEnum;
    // These states are only progress, so they are dropped and the log gets a line just for other
    // states, as a warning if the update failed.
    if (info.m_status == S::DownLoadingVersionFile || info.m_status == S::DownLoadingManifestFile ||
        info.m_status == S::Updating)
      return;
    std::string text = std::string("planet: hot update ended: ") + boost::describe::enum_to_string(info.m_status, "?");
    if (info.isFailed)
      engine::Debug::LogWarning(text);
    else
      engine::Debug::Log(text);
  });
}

}  // namespace planet

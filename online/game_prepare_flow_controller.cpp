/*
 * Prepares the start-up flow: it settles which URLs the region list is fetched from and queues
 * region, hot update, preload and server selection in one shared flow manager. Init registers and
 * configures the items but does not run them. When the region item finishes, its location data is
 * copied into the controller's static fields. The test-mode preferences written by
 * SetServerTestMode take effect at the next Init.
 */
#include "online/game_prepare_flow_controller.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "online/hotupdate_flow_item.h"
#include "online/preload_flow_item.h"
#include "online/region_flow_item.h"
#include "online/select_server_flow_item.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {

// Empty parts are kept: "a|b" gives two parts, "a|" gives "a" and "", and an empty text gives one
// empty part.
std::vector<std::string> SplitBar(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

void OnDownloadRegionServerListFlowItemFinish(FlowItemBase& item, const std::optional<std::string>&) {
  // The cast relies on Init attaching this handler to the region item alone.
  auto& region = static_cast<DownloadRegionServerListFlowItem&>(item);
  GamePrepareFlowController::iPGeolocationDetail = region.iPGeolocationDetail;
  GamePrepareFlowController::IsChinaIP = region.IsChinaIP;
}

}  // namespace

SimpleFlowManager& GamePrepareFlowController::FlowManager() {
  static SimpleFlowManager manager;
  return manager;
}

void GamePrepareFlowController::Init(const std::optional<std::vector<std::string>>& pathArr) {
  engine::Debug::Log("GamePrepareFlowController初始化");
  // The caller's list is the fallback: a test URL outside Release replaces it, and otherwise a
  // non-empty SelectNetworkPath does.
  std::optional<std::vector<std::string>> urls = pathArr;
  const bool release = PrepareAppMode() == core::AppMode::Release;
  if (engine::PlayerPrefs::GetInt(UseTestMode, 0) != 0 && release) {
    engine::Debug::LogWarning("GamePrepareFlowController test mode is ignored in Release");
  }
  if (engine::PlayerPrefs::GetInt(UseTestMode, 0) != 0 && !release) {
    std::string testUrl = engine::PlayerPrefs::GetString(TestDownloadRegionURL, "");
    engine::Debug::Log("进入GamePrepareFlowController test mode！\n URL:" + testUrl);
    if (testUrl.empty()) engine::Debug::LogError("GamePrepareFlowController test mode 获取的测试URL 为 null");
    // Replaces the list even when the URL is empty; test mode does not fall back to the normal
    // addresses.
    urls = std::vector<std::string>{testUrl};
  } else {
    std::string path = sdk::SDKManager::GetProperties("SelectNetworkPath", std::string()).value_or("");
    if (!path.empty()) urls = SplitBar(path);
  }
  auto region = std::make_shared<DownloadRegionServerListFlowItem>();
  auto hotUpdate = std::make_shared<HotupdateFlowItem>();
  auto preload = std::make_shared<PreLoadResFlowItem>();
  auto select = std::make_shared<SelectServerFlowItem>();
  FlowManager().AddFlowItems({region, hotUpdate, preload, select});
  region->SetURLs(urls);
  region->OnFinished.Add<&OnDownloadRegionServerListFlowItemFinish>();
}

void GamePrepareFlowController::RetryCurrenStatus() {
  // Does nothing when no item is current.
  if (auto current = FlowManager().CurrentRunFlowItem()) FlowManager().RunFlowItem(current->Name(), true);
}

void GamePrepareFlowController::SetServerTestMode(bool isTestMode, const std::string& testURL) {
  engine::PlayerPrefs::SetInt(UseTestMode, isTestMode ? 1 : 0);
  // An empty URL leaves the stored one in place, so test mode can be switched off and on without
  // giving it again.
  if (!testURL.empty()) engine::PlayerPrefs::SetString(TestDownloadRegionURL, testURL);
}

void GamePrepareFlowController::ResetForTests() {
  FlowManager() = SimpleFlowManager();
  iPGeolocationDetail.reset();
  IsChinaIP = false;
  // Static members of the item class outlive the replaced manager, so they are reset separately.
  DownloadRegionServerListFlowItem::retryTimes = 0;
  DownloadRegionServerListFlowItem::continentCountryTableDic.clear();
}

}  // namespace online

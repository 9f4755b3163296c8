#pragma once
// GamePrepareFlowController: the four steps before play on one flow runner: choose the region, hot update,
// preload, choose the game server. The owner starts each step by class, normally from the finish callbacks,
// in the order they are registered.
//
// The test settings (a test region address, written by the remote console through SetServerTestMode) are
// ignored in Release.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/ip_geolocation_detail.h"
#include "online/prepare_flow_settings.h"
#include "online/simple_flow_manager.h"

namespace online {

class GamePrepareFlowController {
 public:
  static constexpr std::string_view UseTestMode = "GamePrepareFlow_UseTestMode";
  static constexpr std::string_view TestDownloadRegionURL = "GamePrepareFlow_TestDownloadRegionURL";

  static SimpleFlowManager& FlowManager();
  static inline std::optional<IPGeolocationDetail> iPGeolocationDetail;
  static inline bool IsChinaIP = false;

  static void Init(const std::optional<std::vector<std::string>>& pathArr);
  template <class T>
  static void Start() {
    FlowManager().RunFlowItem<T>(false);
  }
  static void Start(const std::string& flowItemName) { FlowManager().RunFlowItem(flowItemName, false); }
  static void RetryCurrenStatus();
  // Takes effect at the next Init.
  static void SetServerTestMode(bool isTestMode, const std::string& testURL);

  static void ResetForTests();
};

}  // namespace online

#pragma once
// What the prepare flow's items share: the names of the runner variables and preferences, the longest each
// wait may take, and the application facts they read (replaceable, for tests and tools).

#include <functional>
#include <string_view>

#include "core/app/app_mode.h"

namespace online {

inline constexpr std::string_view P_IPGeolocationDetail = "IPGeolocationDetail";
inline constexpr std::string_view P_GameServerAreaData = "GameServerAreaData";
inline constexpr std::string_view P_GameServerAreaDataConfigURL = "GameServerAreaDataConfigURL";
inline constexpr std::string_view P_Country_Code = "country_Code";
inline constexpr std::string_view P_HotUpdatePathData = "HotUpdatePathData.txt";
inline constexpr std::string_view P_SelectHotUpdateTestPath = "SelectHotUpdateTestPath";

struct GamePrepareFlowSettings {
  // A wait that ends takes the failure path of what it waited for: no location, no ping result, a failed update.
  double geolocationWaitSeconds = 30;
  double pingChoiceWaitSeconds = 40;
  double hotUpdateWaitSeconds = 900;  // not while the update asks for a new application (that wait is the point)
  float pingTimeOut = 4;
  int pingTimes = 4;

  std::function<core::AppMode()> appMode;     // default: the application manager's mode
  std::function<bool()> useAssetsBundle;      // default: the application manager's bundle switch
};

GamePrepareFlowSettings& PrepareFlowSettings();
core::AppMode PrepareAppMode();
bool PrepareUsesAssetsBundle();

// Runs `fn` after `seconds` of unscaled time, on the framework's routine host.
void AfterRealSeconds(double seconds, std::function<void()> fn);

}  // namespace online

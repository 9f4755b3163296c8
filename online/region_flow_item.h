#pragma once
// DownloadRegionServerListFlowItem: chooses the player's region. It asks for the device's location (once
// more when the first attempt fails), then tries the region table addresses in order: the first row serving
// the country, else the first serving its continent, else the row whose host answers pings best.
//
// Every wait has an end (PrepareFlowSettings()): a location that does not come counts as none, a ping choice
// that does not answer as a failed choice. A restart of the item makes the answers of the earlier run stale.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/ip_geolocation_detail.h"
#include "online/prepare_tables.h"
#include "online/simple_flow_manager.h"

namespace online {

class DownloadRegionServerListFlowItem : public FlowItemBase {
 public:
  std::vector<std::string> regionServerURLs;
  int index = 0;
  bool IsChinaIP = false;
  std::optional<IPGeolocationDetail> iPGeolocationDetail;

  static inline int retryTimes = 0;
  static inline std::map<std::string, ContinentCountryTableData, std::less<>> continentCountryTableDic;

  // An absent list logs "DownloadRegionServerListFlowItem.regionServerURLs is null!" and counts as empty.
  void SetURLs(const std::optional<std::vector<std::string>>& pathArr);

  // The continent name of a country code, from the packaged "ContinentCountryTable"; none (logged) when the
  // code is empty or not listed.
  static std::optional<std::string> GetContinentByCountryCode(const std::optional<std::string>& countryCode);

 protected:
  void OnFlowStart(const FlowParas& paras) override;

 private:
  void RequestLocation();
  void OnLocation(const std::optional<IPGeolocationDetail>& detail);
  void RunDownloadRegionServer();
  void Choose(const std::string& url, const std::optional<std::string>& code,
              const std::optional<std::vector<GameServerAreaData>>& rows, const std::optional<std::string>& error);
  void ChooseByPing(const std::string& url, const std::vector<GameServerAreaData>& rows);
  void Succeed(const std::string& url, const GameServerAreaData& row);
  void Fail(const std::string& url, const std::string& error);

  std::optional<std::string> countryCode_;
  std::uint64_t run_ = 0;
};

}  // namespace online

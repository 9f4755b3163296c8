#pragma once
// Analytics reports: StaticReportController sends the device's facts as the event "ReportUserData" after
// each first successful login; ReportController passes events through and builds advert events.
// Static; main thread only.


#include <string>

#include "online/login_messages.h"
#include "sdk/sdk_records.h"

namespace online {

class StaticReportController {
 public:
  static constexpr const char* ReportUserData = "ReportUserData";

  static void Init();
  static void SendDeviceInfo(const std::string& userID);
  // The report's 16 entries, in their order.
  static sdk::TextMap BuildDeviceInfo(const std::string& userID);
  static void ResetForTests();

 private:
  static void OnUserLogin(const UserLogin2Client& reply);
  static inline bool s_isInit = false;
};

class ReportController {
 public:
  enum class ADState { Play = 0, Load = 1, Click = 2 };

  static void ReportEvent(const std::string& eventName, const sdk::TextMap& datas);
  // {"ad_id", "name", "cause", "result", "source"} for an event name containing "ad_" (any case); empty and
  // an error log otherwise.
  static sdk::TextMap BuildADEventData(const std::string& eventName, ADState name, bool result,
                                       const std::string& source);
};

}  // namespace online

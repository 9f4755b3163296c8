#pragma once
// RealNameManager: the real-name registration and the play-time and spending limits of minors. It ties
// the channel's real-name SDK (status, adult or not, the minor's spending limit), the game server (asked
// every 60 s of game time about the play time of a player who is not a registered adult) and the game
// (RealNameLimitEvent for its windows, CheckPayLimitResultEvent for purchases).
//
// Switched by the channel property "OpenRealName" (exactly "true" opens it). Purchases are answered in
// every case, also with the feature off. Singleton for the process; main thread only.

#include "online/login_messages.h"
#include "online/real_name_events.h"
#include "online/real_name_messages.h"
#include "sdk/sdk_records.h"

namespace online {

class RealNameManager {
 public:
  static constexpr float c_onlineTimer = 60;  // seconds of game time between play-time requests

  static RealNameManager& GetInstance();

  void Init();

  // Asks for a spending decision; the answer comes as CheckPayLimitResultEvent.
  void CheckPayLimit(int payAmount);
  // Opens the SDK's registration when the player still needs one.
  void StartRealNameAttestation();

  sdk::RealNameStatus GetRealNameStatus() const;  // NotNeed while the feature is off
  bool IsOpenRealName() const { return openRealName; }
  bool IsAdult() const { return isAdult; }
  sdk::RealNameStatus RealNameStatus() const { return realNameStatus; }
  void SetRealNameStatus(sdk::RealNameStatus status);  // logs "Set RealNameStatus:" + name

  void InitOnlineTimer() { onlineTimer = c_onlineTimer; }
  void ResetOnlineTimer() { onlineTimer = c_onlineTimer; }
  float OnlineTimer() const { return onlineTimer; }

  // A fresh, uninitialised instance (tests).
  static void ResetForTests();

 private:
  RealNameManager() = default;

  void TestRealNameStatus();
  void GetRealNameStatusFromSDK();
  void AskServerOnlineTime();
  void Update();
  void OnLoginEvent(const UserLogin2Client& reply);
  void OnLogoutEvent(const UserLogout2Client& reply);
  void OnRealNameCallBack(const sdk::RealNameData& data);
  void OnPayLimitCallBack(bool isLimit, int payAmount);
  void OnNeedLogout();
  void OnRequestRealNameState(const RequestRealNameState2Client& reply, core::EventArgs args);
  void OnCheckPayLimit(const CheckPayLimitEvent& e, core::EventArgs args);

  bool openRealName = false;
  sdk::RealNameStatus realNameStatus = sdk::RealNameStatus::NotNeed;
  bool isAdult = false;
  float onlineTimer = 0;
  bool isInit = false;
};

}  // namespace online

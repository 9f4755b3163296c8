#pragma once
// LoginGameController: logs the player in, first through a login platform of the SDK layer, then with
// the SDK's account through UserLogin2Server to the game server. It keeps the login message for the
// relogin after a lost connection, drops the connection when a login stays unanswered for 3 s, sends
// the logout, and hands every login and logout reply to the other online features.
//
// Beyond the plain flow: one SDK answer sends one login message however often Login was called before
// it; a refused relogin leaves the player logged out (the resend queue stops too); the password or token
// never reaches the log (the typed send masks it). Static; main thread only.

#include <optional>
#include <string>
#include <vector>

#include "core/events/global_event.h"
#include "engine/base/multicast.h"
#include "online/login_config_data.h"
#include "online/login_messages.h"
#include "sdk/sdk_records.h"

namespace online {

class LoginGameController {
 public:
  static constexpr float c_reSendTimer = 3.0f;  // seconds the server has to answer a login message

  static inline engine::Multicast<const sdk::OnLoginInfo&> OnSDKLoginCallBack;
  static inline engine::Multicast<const UserLogin2Client&> OnUserLogin;
  static inline engine::Multicast<const UserLogout2Client&> OnUserLogout;

  // The set-up, run once after the first scene has loaded.
  static void Init();

  // Fills `datas` with the platforms to offer; true when a direct login of the first has been started.
  // "DirectlyLogin" set with nothing offered throws std::out_of_range; an unparsable value throws too.
  static bool CheckAutoLoginOrGetLoginPlatforms(std::vector<LoginConfigData>& datas);
  static void Login(sdk::LoginPlatform loginPlatform, const std::string& accountID, const std::string& pw,
                    const std::string& custom);
  static void ReLogin();
  static void Logout();

  static sdk::LoginPlatform PlayerLoginPlatform() { return playerLoginPlatform; }
  static void SetPlayerLoginPlatform(sdk::LoginPlatform p) { playerLoginPlatform = p; }
  static bool IsLogin() { return isLogin; }

  // What the tests look at.
  static bool IsClickLogin() { return isClickLogin; }
  static float ReSendTimer() { return reSendTimer; }
  static const std::optional<UserLogin2Server>& LoginMsg() { return loginMsg; }
  static void ResetForTests();

 private:
  static void OnSDKLogin(const sdk::OnLoginInfo& info);
  static void SendLoginMsg(const std::optional<UserLogin2Server>& msg);
  static void LogonUpdate();
  static void OnLoginReply(const UserLogin2Client& reply, core::EventArgs args);
  static void OnLogoutReply(const UserLogout2Client& reply, core::EventArgs args);

  static inline bool isLogin = false;
  static inline bool isClickLogin = false;
  static inline bool sdkLoginPending = false;  // our handler waits on the SDK's login callback
  static inline sdk::LoginPlatform playerLoginPlatform = sdk::LoginPlatform::AccountLogin;
  static inline float reSendTimer = 0;
  static inline std::optional<UserLogin2Server> loginMsg;
  static inline bool s_isInit = false;
};

}  // namespace online

/*
 * Runs a login in two hops: Login asks the SDK, OnSDKLogin turns its answer into a message for the
 * server, and OnLoginReply settles the session. Static flags carry the state between these
 * callbacks: sdkLoginPending while the SDK's answer is awaited, isClickLogin from that answer to
 * the server's reply, isLogin for the session itself. SendLoginMsg sends first logins and relogins
 * alike, keeps the message for ReLogin and restarts the time-out that LogonUpdate counts down.
 * Init has to run first, since it registers the reply handlers and that countdown.
 */
#include "online/login_game_controller.h"

#include <stdexcept>

#include "core/app/application_manager.h"
#include "core/data/data_generate.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "online/auto_reconnect_controller.h"
#include "online/login_seam.h"
#include "online/login_tag.h"
#include "online/network_manager.h"
#include "online/online_slots.h"
#include "online/resend_message_manager.h"
#include "online/type_handler.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {


const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The lower layers hear of each login reply through the seam (the resend queue listens there).
void ForwardToSeam(const UserLogin2Client& reply) { LoginSeam::OnUserLogin.Raise(LoginReply{reply.code, reply.user.userID}); }

}  // namespace

void LoginGameController::Init() {
  if (s_isInit) return;
  s_isInit = true;
  core::GlobalEvent::AddTypeEvent<UserLogin2Client>(TypeHandler<UserLogin2Client, &LoginGameController::OnLoginReply>());
  core::GlobalEvent::AddTypeEvent<UserLogout2Client>(TypeHandler<UserLogout2Client, &LoginGameController::OnLogoutReply>());
  ResendMessageManager::Init();
  OnUserLogin.Add<&ForwardToSeam>();
  AutoReconnectController::EndReconnect.Add<&LoginGameController::ReLogin>();
  AutoReconnectController::Init();
  core::ApplicationManager::s_OnApplicationUpdate.Add<&LoginGameController::LogonUpdate>();
}

bool LoginGameController::CheckAutoLoginOrGetLoginPlatforms(std::vector<LoginConfigData>& datas) {
  using Rows = core::DataGenerateManager<LoginConfigData>;
  datas.clear();
  const std::string platforms = sdk::SDKManager::GetProperties("LoginPlatform", std::string()).value_or("");
  if (platforms.empty()) {
    const std::string running(sdk::RuntimePlatformName(engine::Application::Platform()));
    for (const auto& row : Rows::GetAllDataList()) {
      bool offered = row->m_UseItem;
      // An exact match of one listed name is enough, and UseItem alone offers the row whatever the
      // list holds.
      for (const std::string& p : row->m_SupportPlatform) offered = offered || p == running;
      if (offered) datas.push_back(*row);
    }
  } else {
    // A set property replaces the table's own filter, and its keys keep their written order. "A|B"
    // finds the bar at 1 and takes "A", then starts at 2, finds no bar and takes the rest, "B". A
    // trailing bar gives an empty last key, which is looked up like the others.
    std::size_t start = 0;
    while (true) {
      const std::size_t bar = platforms.find('|', start);
      const std::string key = platforms.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (Rows::GetExistKey(key))
        datas.push_back(*Rows::GetData(key));
      else
        engine::Debug::LogError("获取登录配置失败：" + key);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  const std::string directly = sdk::SDKManager::GetProperties("DirectlyLogin", std::string("false")).value_or("false");
  bool direct = false;
  // Only these three spellings of each value are accepted; "tRUE" or "1" throws.
  if (directly == "true" || directly == "True" || directly == "TRUE")
    direct = true;
  else if (directly == "false" || directly == "False" || directly == "FALSE")
    direct = false;
  else
    throw engine::Exception("String '" + directly + "' was not recognized as a valid Boolean.");
  if (!direct) return false;
  const LoginConfigData& first = datas.at(0);  // nothing offered: a configuration error
  Login(first.m_loginName, "", "", first.m_CustomInfo);
  return true;
}

void LoginGameController::Login(sdk::LoginPlatform loginPlatform, const std::string& accountID, const std::string& pw,
                                const std::string& custom) {
  // One handler however often the player taps: one SDK answer sends one login message.
  if (!sdkLoginPending) {
    sdkLoginPending = true;
    sdk::SDKManager::s_loginCallBack.Add<&LoginGameController::OnSDKLogin>();
  }
  const std::string tag = LoginTag(accountID, pw) + "|" + custom;
  // The handler is registered before this call, so an SDK that answers during the call is still
  // heard.
  sdk::SDKManager::LoginByPlatform(loginPlatform, tag);
}

void LoginGameController::OnSDKLogin(const sdk::OnLoginInfo& info) {
  sdk::SDKManager::s_loginCallBack.Remove<&LoginGameController::OnSDKLogin>();
  // Cleared before the listeners run, so one that calls Login again registers a new wait.
  sdkLoginPending = false;
  if (OnSDKLoginCallBack) OnSDKLoginCallBack.Raise(sdk::OnLoginInfo(info));
  // Listeners have heard of the failure by now; no message is sent and the stored platform stays
  // as it was.
  if (!info.isSuccess) return;
  isClickLogin = true;
  playerLoginPlatform = info.loginPlatform;
  SendLoginMsg(UserLogin2Server::GetLoginMessage(info.loginPlatform, info.accountId, info.password));
}

void LoginGameController::ReLogin() { SendLoginMsg(std::nullopt); }

// A given message replaces the kept one and goes out as a first login. With nullopt the kept one
// is sent again, marked as a relogin only if the player is logged in: a connection lost before the
// first reply repeats a plain login, whose reply then takes the full path in OnLoginReply.
void LoginGameController::SendLoginMsg(const std::optional<UserLogin2Server>& msg) {
  reSendTimer = c_reSendTimer;
  if (msg) {
    loginMsg = *msg;
    loginMsg->reloginState = false;
  } else {
    // Nothing is kept before the first login or after a logout, so a reconnect then sends nothing.
    if (!loginMsg) return;
    loginMsg->reloginState = isLogin;
  }
  engine::Debug::Log(std::string("SendLoginMsg -->") + TrueFalse(loginMsg->reloginState));
  JsonMessageProcessingController::SendMessage(*loginMsg);
}

void LoginGameController::LogonUpdate() {
  // Only a first login is timed; a relogin of a logged-in player returns here. Once the timer has
  // run out it stays so until SendLoginMsg sets it again, so one send causes at most one
  // disconnect.
  if (isLogin || !isClickLogin || reSendTimer <= 0) return;
  reSendTimer -= engine::Time::DeltaTime();
  if (reSendTimer < 0) NetworkManager::DisConnect();
}

void LoginGameController::OnLoginReply(const UserLogin2Client& reply, core::EventArgs) {
  if (reply.code == 0) {
    isLogin = true;
    if (const auto& push = OnlineSlots::Get().push_data) push("User", engine::Value(reply.user), "玩家数据");
    sdk::SDKManager::UserID = reply.user.userID;
  } else if (reply.reloginState) {
    // A refused relogin ends the session: nothing may go on as if the player were still logged in.
    isLogin = false;
    ResendMessageManager::startResend = false;
  }
  // Raised after isLogin is updated, so listeners that ask IsLogin see the outcome of this reply.
  if (OnUserLogin) OnUserLogin.Raise(reply);
  // A relogin leaves the click state, the kept key and the resend switch as the first login set
  // them, apart from the refusal handled above.
  if (reply.reloginState) return;
  isClickLogin = false;
  if (reply.code != 0) {
    engine::Debug::LogError("Login error code:" + std::to_string(reply.code));
    return;
  }
  ResendMessageManager::startResend = true;
  // Later relogins carry the key from the server's record instead of the one the SDK gave.
  if (loginMsg) loginMsg->typeKey = reply.user.typeKey;
  sdk::SDKManager::LogLogin(reply.user.userID, std::nullopt);
}

// Only sends the request; IsLogin stays true until OnLogoutReply runs.
void LoginGameController::Logout() { JsonMessageProcessingController::SendMessage(UserLogout2Server{}); }

void LoginGameController::OnLogoutReply(const UserLogout2Client& reply, core::EventArgs) {
  isLogin = false;
  isClickLogin = false;
  ResendMessageManager::startResend = false;
  // Dropping the message keeps a later reconnect from logging the player in again through ReLogin.
  loginMsg.reset();
  sdk::SDKManager::LoginOut(sdk::EnumName(playerLoginPlatform), std::nullopt);
  if (OnUserLogout) OnUserLogout.Raise(reply);
}

void LoginGameController::ResetForTests() {
  if (s_isInit) {
    core::GlobalEvent::RemoveTypeEvent<UserLogin2Client>(TypeHandler<UserLogin2Client, &LoginGameController::OnLoginReply>());
    core::GlobalEvent::RemoveTypeEvent<UserLogout2Client>(TypeHandler<UserLogout2Client, &LoginGameController::OnLogoutReply>());
    core::ApplicationManager::s_OnApplicationUpdate.Remove<&LoginGameController::LogonUpdate>();
    AutoReconnectController::EndReconnect.Remove<&LoginGameController::ReLogin>();
  }
  if (sdkLoginPending) sdk::SDKManager::s_loginCallBack.Remove<&LoginGameController::OnSDKLogin>();
  s_isInit = false;
  sdkLoginPending = false;
  OnSDKLoginCallBack.Clear();
  // Also drops ForwardToSeam, which Init adds again on its next run.
  OnUserLogin.Clear();
  OnUserLogout.Clear();
  isLogin = false;
  isClickLogin = false;
  playerLoginPlatform = sdk::LoginPlatform::AccountLogin;
  reSendTimer = 0;
  loginMsg.reset();
  AutoReconnectController::ResetForTests();
}

}  // namespace online

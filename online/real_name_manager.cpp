/*
 * Tracks the player's real-name status and adult flag, reports them to the server, and answers
 * purchase checks. A login leads through TestRealNameStatus to AskServerOnlineTime; the server's
 * reply goes out as a RealNameLimitEvent, and Update repeats the question whenever the timer runs
 * out. A purchase arrives as CheckPayLimitEvent and is answered by CheckPayLimitResultEvent, at
 * once or after the SDK has called back. Init must run first, because it reads openRealName and
 * subscribes the handlers.
 */
#include "online/real_name_manager.h"

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "online/login_game_controller.h"
#include "online/type_handler.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
template <class E>
std::string Name(E value) {
  return sdk::EnumName(value);
}
}  // namespace

void RequestRealNameState2Server::RequestRealName(sdk::RealNameStatus status, bool isAdult) {
  RequestRealNameState2Server msg;
  msg.realNameStatus = status;
  msg.isAdult = isAdult;
  JsonMessageProcessingController::SendMessage(msg);
}

RealNameManager& RealNameManager::GetInstance() {
  static RealNameManager instance;
  return instance;
}

void RealNameManager::Init() {
  // A second Init would answer every purchase twice.
  if (isInit) return;
  isInit = true;
  // Only the exact text "true" switches the feature on; a missing property or "True" leaves it
  // off.
  openRealName = sdk::SDKManager::GetProperties("OpenRealName", std::string("false")).value_or("false") == "true";
  engine::Debug::Log(std::string("openRealName") + TrueFalse(openRealName));
  if (openRealName) {
    core::ApplicationManager::s_OnApplicationUpdate.Add<&RealNameManager::Update>(this);
    sdk::SDKManager::s_realNameCallBack.Add<&RealNameManager::OnRealNameCallBack>(this);
    sdk::SDKManager::s_payLimitCallBack.Add<&RealNameManager::OnPayLimitCallBack>(this);
    sdk::SDKManager::s_RealNameLogoutCallBack.Add<&RealNameManager::OnNeedLogout>(this);
    LoginGameController::OnUserLogin.Add<&RealNameManager::OnLoginEvent>(this);
    LoginGameController::OnUserLogout.Add<&RealNameManager::OnLogoutEvent>(this);
    core::GlobalEvent::AddTypeEvent(
        TypeHandler<RequestRealNameState2Client, &RealNameManager::OnRequestRealNameState>(this));
    InitOnlineTimer();
  }
  // Subscribed even when the feature is off: a purchase still waits for its result event and then
  // gets PayLimitType::None.
  core::GlobalEvent::AddTypeEvent(TypeHandler<CheckPayLimitEvent, &RealNameManager::OnCheckPayLimit>(this));
}

void RealNameManager::SetRealNameStatus(sdk::RealNameStatus status) {
  realNameStatus = status;
  engine::Debug::Log("Set RealNameStatus:" + Name(status));
}

sdk::RealNameStatus RealNameManager::GetRealNameStatus() const {
  // With the feature off the answer is NotNeed, whatever the field holds.
  return openRealName ? realNameStatus : sdk::RealNameStatus::NotNeed;
}

void RealNameManager::CheckPayLimit(int payAmount) { CheckPayLimitEvent::Dispatch(payAmount); }

void RealNameManager::TestRealNameStatus() {
  GetRealNameStatusFromSDK();
  isAdult = sdk::SDKManager::IsAdult(std::nullopt, std::nullopt);
  // AskServerOnlineTime queries the SDK once more unless the values just read describe a verified
  // adult.
  AskServerOnlineTime();
}

void RealNameManager::GetRealNameStatusFromSDK() {
  SetRealNameStatus(openRealName ? sdk::SDKManager::GetRealNameType(std::nullopt, std::nullopt)
                                 : sdk::RealNameStatus::NotNeed);
  engine::Debug::Log(std::string("GetRealNameStatusFromSDK :openRealName ") + TrueFalse(openRealName) +
                     " realNameStatus:" + Name(realNameStatus));
}

void RealNameManager::AskServerOnlineTime() {
  // A verified adult is taken as settled. Any other state is read again, so a verification
  // finished since the last question reaches the server.
  if (!(realNameStatus == sdk::RealNameStatus::IsRealName && isAdult)) {
    GetRealNameStatusFromSDK();
    isAdult = sdk::SDKManager::IsAdult(std::nullopt, std::nullopt);
  }
  engine::Debug::LogWarning("AskServerOnlineTime" + Name(realNameStatus) + TrueFalse(isAdult));
  RequestRealNameState2Server::RequestRealName(realNameStatus, isAdult);
}

// Counts down only for players whose play time can be limited; NotNeed and verified adults leave
// at once.
void RealNameManager::Update() {
  if (realNameStatus == sdk::RealNameStatus::NotNeed) return;
  if (realNameStatus == sdk::RealNameStatus::IsRealName && isAdult) return;
  // A timer already below zero is stopped. The question is sent only in the frame that crosses
  // zero: 0.01 left and a delta of 0.016 give -0.006, so the server is asked and the timer is set
  // again.
  if (onlineTimer < 0) return;
  onlineTimer -= engine::Time::DeltaTime();
  if (onlineTimer < 0) {
    AskServerOnlineTime();
    ResetOnlineTimer();
  }
}

void RealNameManager::OnRequestRealNameState(const RequestRealNameState2Client& reply, core::EventArgs) {
  const sdk::RealNameData data(reply.canPlay, reply.realNameStatus, reply.adult, reply.onlineTime, reply.night);
  // The empty text makes the event choose its default message. The event also goes out when play
  // is allowed, as NoLimit, and the reply does not change realNameStatus or isAdult.
  RealNameLimitEvent::Dispatch(data, "");
}

void RealNameManager::OnLoginEvent(const UserLogin2Client& reply) {
  engine::Debug::Log("RealNameManager OnLoginEvent" + std::to_string(reply.code) + TrueFalse(reply.reloginState));
  // A failed login or a relogin starts no new real-name session and keeps the current status.
  if (reply.code != 0 || reply.reloginState) return;
  // The SDK is given the user before TestRealNameStatus asks it for that user's status.
  sdk::SDKManager::RealNameLogin(reply.user.userID, std::nullopt, std::nullopt);
  TestRealNameStatus();
}

void RealNameManager::OnLogoutEvent(const UserLogout2Client&) {
  sdk::SDKManager::RealNameLogout(std::nullopt, std::nullopt);
  // NotNeed also stops the countdown in Update while nobody is logged in. isAdult keeps its old
  // value until the next login reads it again.
  SetRealNameStatus(sdk::RealNameStatus::NotNeed);
}

void RealNameManager::OnRealNameCallBack(const sdk::RealNameData& data) {
  engine::Debug::Log("OnRealNameCallBack" + Name(data.realNameStatus) + " isAdult:" + TrueFalse(data.isAdult));
  // Both values are replaced together, because Update and OnCheckPayLimit judge them as a pair.
  // The server is not asked here.
  SetRealNameStatus(data.realNameStatus);
  isAdult = data.isAdult;
}

void RealNameManager::OnNeedLogout() {
  engine::Debug::Log("========RealNameManager OnNeedLogout");
  LoginGameController::Logout();
}

void RealNameManager::StartRealNameAttestation() {
  // Verification starts only from NotRealName; in any other state the call just logs a warning.
  // The status is read again right afterwards, and a result that the SDK reports later arrives
  // through OnRealNameCallBack.
  if (openRealName && realNameStatus == sdk::RealNameStatus::NotRealName) {
    sdk::SDKManager::StartRealNameAttestation(std::nullopt, std::nullopt);
    TestRealNameStatus();
    return;
  }
  engine::Debug::LogWarning(std::string("StartRealNameVerify useless: openRealName is") + TrueFalse(openRealName) +
                            " realNameStatus is " + Name(realNameStatus));
}

void RealNameManager::OnCheckPayLimit(const CheckPayLimitEvent& e, core::EventArgs) {
  engine::Debug::LogWarning(std::string("OnCheckPayLimit====openRealName==") + TrueFalse(openRealName));
  PayLimitType type = PayLimitType::None;
  if (openRealName) {
    switch (realNameStatus) {
      case sdk::RealNameStatus::IsRealName:
        if (!isAdult) {
          sdk::SDKManager::CheckPayLimit(e.payAmount, std::nullopt, std::nullopt);
          engine::Debug::LogWarning("CheckPayLimitBySDK");
          // No result is dispatched here: for a verified minor the SDK decides, and
          // OnPayLimitCallBack sends the answer. Dispatching here as well would answer the
          // purchase twice.
          return;
        }
        break;
      case sdk::RealNameStatus::NotRealName:
        StartRealNameAttestation();
        // This purchase is refused even if the verification just started changes realNameStatus;
        // only a later purchase sees the new status.
        type = PayLimitType::NoRealName;
        break;
      case sdk::RealNameStatus::NotNeed:
        break;
    }
  }
  engine::Debug::LogWarning("OnCheckPayLimit====payLimitType==" + Name(type));
  CheckPayLimitResultEvent::Dispatch(e.payAmount, type);
}

// Second half of the check for minors. The amount is the one the SDK passes back, since the
// manager stores no pending purchase.
void RealNameManager::OnPayLimitCallBack(bool isLimit, int payAmount) {
  const PayLimitType type = isLimit ? PayLimitType::ChildLimit : PayLimitType::None;
  engine::Debug::Log("OnPayLimitCallBack from SDK:" + Name(type));
  CheckPayLimitResultEvent::Dispatch(payAmount, type);
}

// Mirrors Init: each removal names the same method and instance as its subscription. A handler
// added to Init needs its removal here too, or it would run twice after the next Init.
void RealNameManager::ResetForTests() {
  RealNameManager& m = GetInstance();
  if (m.isInit) {
    core::ApplicationManager::s_OnApplicationUpdate.Remove<&RealNameManager::Update>(&m);
    sdk::SDKManager::s_realNameCallBack.Remove<&RealNameManager::OnRealNameCallBack>(&m);
    sdk::SDKManager::s_payLimitCallBack.Remove<&RealNameManager::OnPayLimitCallBack>(&m);
    sdk::SDKManager::s_RealNameLogoutCallBack.Remove<&RealNameManager::OnNeedLogout>(&m);
    LoginGameController::OnUserLogin.Remove<&RealNameManager::OnLoginEvent>(&m);
    LoginGameController::OnUserLogout.Remove<&RealNameManager::OnLogoutEvent>(&m);
    core::GlobalEvent::RemoveTypeEvent(
        TypeHandler<RequestRealNameState2Client, &RealNameManager::OnRequestRealNameState>(&m));
    core::GlobalEvent::RemoveTypeEvent(TypeHandler<CheckPayLimitEvent, &RealNameManager::OnCheckPayLimit>(&m));
  }
  m.openRealName = false;
  m.realNameStatus = sdk::RealNameStatus::NotNeed;
  m.isAdult = false;
  m.onlineTimer = 0;
  // Clearing isInit lets Init subscribe and read the property again.
  m.isInit = false;
}

}  // namespace online

// SDKManager's analytics, real-name, other-service and channel-property operations.
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "sdk/sdk_interface_define.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace sdk {

namespace {

using D = SDKInterfaceDefine;

// Every analytics adapter in order, each in its own guard.
template <class Fn>
void EachLog(const char* prefix, Fn&& fn) {
  // The list is fetched outside the guard, so an exception from ListOf reaches the caller. Only
  // what an adapter throws is logged, after which the next adapter still gets the event.
  for (auto& adapter : SDKManager::ListOf(SDKManager::s_logServiceList, "LogInterface")) {
    try {
      fn(*adapter);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string(prefix) + engine::ExceptionText(e));
    }
  }
}

// The real-name rule: the first adapter (guarded), else the native layer when bridged, else the default.
template <class R, class AdapterFn, class NativeFn>
R RealName(const char* prefix, R defaultValue, AdapterFn&& adapterFn, NativeFn&& nativeFn) {
  // Fetching the list is inside the guard here, unlike in EachLog, so a failure there also ends in
  // the default value and callers need no handler of their own for it.
  try {
    auto& list = SDKManager::ListOf(SDKManager::s_realNameServiceList, "RealNameInterface");
    // Only the first adapter is asked. If it throws, the native layer is not tried and the default
    // is returned.
    if (!list.empty()) return adapterFn(*list.front());
    if (SDKManager::s_useNewSDKManager) return nativeFn();
    engine::Debug::Log("realName SDK 没有配置！ ");
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string(prefix) + engine::ExceptionText(e));
  }
  return defaultValue;
}

// An empty result type that lets void operations go through RealName, which has to return
// something. Their lambdas make the call, then yield a None through the comma operator.
struct None {};

}  // namespace

// --- analytics -------------------------------------------------------------------------------------

void SDKManager::Log(const std::string& eventID, const std::optional<TextMap>& data) {
  // Throws to the caller if Init was not begun. The analytics methods below keep the same order:
  // this check, the native layer if bridged, then all log adapters. An event goes to both sides,
  // where login and pay choose one.
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::Log(eventID, data);
  EachLog("SDKManager Log Exception: ", [&](LogInterface& a) { a.Log(eventID, data); });
}

void SDKManager::LogLogin(const std::string& accountID, const std::optional<TextMap>& data) {
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::LogLogin(accountID, data);
  EachLog("SDKManager LogLogin Exception: ", [&](LogInterface& a) { a.LogLogin(accountID, data); });
}

void SDKManager::LogLoginOut(const std::string& accountID) {
  CheckInit();
  // The native call also takes a data map; this method has none to give, so it passes an absent
  // one.
  if (s_useNewSDKManager) SDKManagerNew::LogLoginOut(accountID, std::nullopt);
  EachLog("SDKManager LogLoginOut Exception: ", [&](LogInterface& a) { a.LogLoginOut(accountID); });
}

void SDKManager::LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                        const std::string& currency, const std::string& payment) {
  // Also reached from the pay listener that Init adds, with a count of 1 for each successful
  // payment. Game code that logs the same order itself would record it twice.
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::LogPay(orderID, goodsID, count, price, currency, payment);
  EachLog("SDKManager LogPay Exception: ",
          [&](LogInterface& a) { a.LogPay(orderID, goodsID, count, price, currency, payment); });
}

void SDKManager::LogPaySuccess(const std::string& orderID) {
  // The pay listener does not call this method, so a caller that wants this event has to send it.
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::LogPaySuccess(orderID);
  EachLog("SDKManager LogPaySuccess Exception: ", [&](LogInterface& a) { a.LogPaySuccess(orderID); });
}

void SDKManager::LogRewardVirtualCurrency(float count, const std::string& reason) {
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::LogRewardVirtualCurrency(count, reason);
  EachLog("SDKManager RewardVirtualCurrency Exception: ",
          [&](LogInterface& a) { a.LogRewardVirtualCurrency(count, reason); });
}

void SDKManager::LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price) {
  // Here the price comes with a number of items; both are passed on as given, with no total worked
  // out.
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::LogPurchaseVirtualCurrency(goodsID, num, price);
  EachLog("SDKManager PurchaseVirtualCurrency Exception: ",
          [&](LogInterface& a) { a.LogPurchaseVirtualCurrency(goodsID, num, price); });
}

void SDKManager::LogUseItem(const std::string& goodsID, int num) {
  CheckInit();
  if (s_useNewSDKManager) SDKManagerNew::LogUseItem(goodsID, num);
  EachLog("SDKManager LogUseItem Exception: ", [&](LogInterface& a) { a.LogUseItem(goodsID, num); });
}

// --- real-name checks ------------------------------------------------------------------------------

void SDKManager::RealNameLogin(const std::string& userID, const NullableText& SDKName, const NullableText& tag) {
  // The adapter gets only the user ID; SDKName and tag matter to the native layer alone. The other
  // real-name methods treat these two arguments in the same way.
  RealName<None>(
      "SDKManager RealNameLogin Exception: ", {}, [&](RealNameInterface& a) { return a.OnLogin(userID), None{}; },
      [&] { return SDKManagerNew::RealNameOnLogin(userID, SDKName, tag), None{}; });
}

void SDKManager::RealNameLogout(const NullableText& SDKName, const NullableText& tag) {
  RealName<None>(
      "SDKManager RealNameLogout Exception: ", {}, [&](RealNameInterface& a) { return a.OnLogout(), None{}; },
      [&] { return SDKManagerNew::RealNameOnLogout(SDKName, tag), None{}; });
}

RealNameStatus SDKManager::GetRealNameType(const NullableText& SDKName, const NullableText& tag) {
  // Without an adapter or the bridge, or after an exception, the player counts as needing no
  // real-name check.
  return RealName<RealNameStatus>(
      "SDKManager GetRealNameType Exception: ", RealNameStatus::NotNeed,
      [&](RealNameInterface& a) { return a.GetRealNameType(); },
      [&] { return SDKManagerNew::GetRealNameType(SDKName, tag); });
}

bool SDKManager::IsAdult(const NullableText& SDKName, const NullableText& tag) {
  // The default is true, so a player is treated as an adult when no service can answer or the
  // check throws.
  return RealName<bool>(
      "SDKManager IsAdult Exception: ", true, [&](RealNameInterface& a) { return a.IsAdult(); },
      [&] { return SDKManagerNew::IsAdult(SDKName, tag); });
}

int SDKManager::GetTodayOnlineTime(const NullableText& SDKName, const NullableText& tag) {
  // -1 means that no service gave an answer, which keeps it apart from a real online time of 0.
  return RealName<int>(
      "SDKManager GetTodayOnlineTime Exception: ", -1, [&](RealNameInterface& a) { return a.GetTodayOnlineTime(); },
      [&] { return SDKManagerNew::GetTodayOnlineTime(SDKName, tag); });
}

void SDKManager::StartRealNameAttestation(const NullableText& SDKName, const NullableText& tag) {
  RealName<None>(
      "SDKManager StartRealNameAttestation Exception: ", {},
      [&](RealNameInterface& a) { return a.StartRealNameAttestation(), None{}; },
      [&] { return SDKManagerNew::StartRealNameAttestation(SDKName, tag), None{}; });
}

void SDKManager::CheckPayLimit(int payAmount, const NullableText& SDKName, const NullableText& tag) {
  // The native call takes SDKName before the amount, the reverse of this method's own order.
  // LogPayAmount does the same.
  RealName<None>(
      "SDKManager CheckPayLimit Exception: ", {},
      [&](RealNameInterface& a) { return a.CheckPayLimit(payAmount), None{}; },
      [&] { return SDKManagerNew::CheckPayLimit(SDKName, payAmount, tag), None{}; });
}

void SDKManager::LogPayAmount(int payAmount, const NullableText& SDKName, const NullableText& tag) {
  RealName<None>(
      "", {}, [&](RealNameInterface& a) { return a.LogPayAmount(payAmount), None{}; },
      [&] { return SDKManagerNew::LogPayAmount(SDKName, payAmount, tag), None{}; });
}

// --- other services --------------------------------------------------------------------------------

void SDKManager::Share(const std::string&, const std::string&) {}

void SDKManager::InitShare(const std::vector<std::shared_ptr<ShareInterface>>& list) {
  // The adapters come from the caller and not from the scheme, so Init does not touch them. The
  // guard is set around each Init, not around the whole loop.
  for (const auto& adapter : list) engine::Guarded("", [&] { adapter->Init(); });
}

// These three go to the native layer whatever the bridge flag says, and do not call CheckInit.
void SDKManager::ToClipboard(const std::string& content) { SDKManagerNew::ToClipboard(content); }
void SDKManager::DownloadApk(const NullableText& url) { SDKManagerNew::DownloadApk(url); }
void SDKManager::GetAPKSize(const NullableText& url) { SDKManagerNew::GetAPKSize(url); }

void SDKManager::QuitApplication() {
  engine::Debug::Log("QuitApplication");
  // On Android the native layer is asked to end the game, with or without the bridge; elsewhere
  // the engine does it.
  if (engine::Application::Platform() == engine::RuntimePlatform::Android)
    SDKManagerNew::QuitApplication();
  else
    engine::Application::Quit();
}

bool SDKManager::IsSDKExist(const std::string& SDKName) {
  // The native layer's own answer is asked for but does not change the result, which comes from the lists.
  if (s_useNewSDKManager) SDKManagerNew::IsSDKExist(SDKName);
  // The search stops at the first list that has the name. Real-name adapters are not searched, so
  // a name found only there gives false.
  return GetHasSDKService(ListOf(s_loginServiceList, "LoginInterface"), SDKName) ||
         GetHasSDKService(ListOf(s_ADServiceList, "ADInterface"), SDKName) ||
         GetHasSDKService(ListOf(s_payServiceList, "PayInterface"), SDKName) ||
         GetHasSDKService(ListOf(s_logServiceList, "LogInterface"), SDKName) ||
         GetHasSDKService(ListOf(s_otherServiceList, "OtherSDKInterface"), SDKName);
}

void SDKManager::AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
  // The index operator creates an empty entry for a new function name, so the first listener needs
  // no special case.
  s_callBackDict[functionName].Combine(callBack);
  // The flag is read at the time of the call, so turning the bridge on later does not pass on
  // listeners added earlier.
  if (s_useNewSDKManager) SDKManagerNew::AddOtherCallBackListener(functionName, callBack);
}

void SDKManager::RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
  auto it = s_callBackDict.find(functionName);
  // The entry stays even when its last listener is removed, so the error below is logged only for
  // a name that was never added since the last reset.
  if (it != s_callBackDict.end())
    it->second.Remove(callBack);
  else
    engine::Debug::LogError("RemoveOtherCallBackListener 不存在的 function Name ->" + functionName + "<-");
  // Runs even when the name was unknown here, so the native side is asked to remove the listener
  // in either case.
  if (s_useNewSDKManager) SDKManagerNew::RemoveOtherCallBackListener(functionName, callBack);
}

// --- channel properties ----------------------------------------------------------------------------

void SDKManager::SetProperties(const std::string& key, const std::string& value) { propertiesNoRepackage[key] = value; }

// Looks only at values given to SetProperties. One set to an empty text counts as found and beats
// the default.
NullableText SDKManager::GetPropertiesFromLocal(const std::string& key, const NullableText& defaultValue) {
  // find is used because the index operator would add an empty entry for each key asked for, which
  // later calls would take as a set value.
  auto it = propertiesNoRepackage.find(key);
  return it != propertiesNoRepackage.end() ? NullableText(it->second) : defaultValue;
}

NullableText SDKManager::GetProperties(const std::string& key, const NullableText& defaultValue) {
  // The local value is handed over as the native lookup's default. After SetProperties("K", "a"),
  // asking for "K" with default "b" passes "a"; without it, "b" is passed.
  return SDKManagerNew::GetProperties(std::string(D::FileName_ChannelProperties), key,
                                      GetPropertiesFromLocal(key, defaultValue));
}

NullableText SDKManager::GetProperties(const std::string& properties, const std::string& key,
                                       const NullableText& defaultValue) {
  // The caller names the properties file here, and values from SetProperties are not consulted.
  return SDKManagerNew::GetProperties(properties, key, defaultValue);
}

}  // namespace sdk

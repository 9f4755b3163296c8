// SDKManager's routing of login, pay and goods, and advert requests to the adapters or the native bridge.
#include <algorithm>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "sdk/sdk_interface_define.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace sdk {

namespace {

using D = SDKInterfaceDefine;
// Must equal the class's own simple name, which GetAllPayPlatformInfos compares it with, and also
// the name under which GetPayService finds the generic adapter.
constexpr const char* kPublicPay = "PublicPayClass";
// Used both as a log line and as the error text that the pay handlers receive through
// ReportPayFailed.
constexpr const char* kNoPaySdk = "支付SDK 没有配置！ ";

std::string Full(const std::exception& e) { return engine::ExceptionText(e); }

// Runs `fn`; a failure logs `prefix` + its full text. False when it failed.
template <class Fn>
bool Try(const std::string& prefix, Fn&& fn) {
  // A `return` in the passed lambda ends only the lambda and counts as success, so methods carry
  // their results out through a captured variable. Exceptions not derived from std::exception pass
  // through.
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(prefix + Full(e));
    return false;
  }
}

// These shorthands fetch the list at each call, since ResetForTests and a later Init replace its
// contents.
auto& Logins() { return SDKManager::ListOf(SDKManager::s_loginServiceList, "LoginInterface"); }
auto& Pays() { return SDKManager::ListOf(SDKManager::s_payServiceList, "PayInterface"); }
auto& Ads() { return SDKManager::ListOf(SDKManager::s_ADServiceList, "ADInterface"); }

bool Contains(const std::vector<engine::RuntimePlatform>& list, engine::RuntimePlatform p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

std::string RunningName() { return std::string(RuntimePlatformName(engine::Application::Platform())); }

// A pay that reaches neither an adapter nor the native layer is reported failed to the pay handlers, so
// that the caller does not wait for ever.
void ReportPayFailed(const PayInfo& payInfo, const std::string& error) {
  // A store name that is absent or does not parse becomes StoreName::None, so the report goes out
  // in either case.
  OnPayInfo info(payInfo, false, ParseEnumName<StoreName>(payInfo.storeName.value_or("")).value_or(StoreName::None));
  info.error = error;
  // The optional texts are flattened to empty strings, so a handler cannot tell an absent order ID
  // from an empty one.
  info.orderID = payInfo.orderID.value_or("");
  info.currency = payInfo.currency.value_or("");
  info.userID = payInfo.userID.value_or("");
  SDKManager::s_payCallBack.Raise(info);
}

}  // namespace

// --- login -----------------------------------------------------------------------------------------

void SDKManager::Login(const NullableText& tag) {
  Try("SDKManager Login Exception: ", [&] {
    // With the bridge on, the native layer takes the login and the adapter list is not consulted.
    // Otherwise the first login adapter of the scheme gets it.
    if (s_useNewSDKManager) {
      SDKManagerNew::Login();
      return;
    }
    auto& list = Logins();
    // front() on an empty list is undefined behaviour, so this case becomes an exception, which
    // Try logs.
    if (list.empty()) throw engine::Exception("SDKManager Login: no login adapter");
    list.front()->Login(tag);
  });
}

// With the bridge on, the native layer gets the request even when an adapter in the list carries
// this name.
void SDKManager::LoginOut(const std::string& SDKName, const NullableText& tag) {
  Try("SDKManager Login Exception: " + SDKName + "===", [&] {
    if (s_useNewSDKManager) {
      SDKManagerNew::LoginOut(SDKName, tag);
      return;
    }
    GetLoginService(SDKName).LoginOut(tag);
  });
}

// Makes the same choice as LoginOut. LoginByPlatform differs: there a matching adapter comes first
// and the bridge second.
void SDKManager::LoginBySDKName(const std::string& SDKName, const NullableText& tag) {
  Try("SDKManager Login Exception: " + SDKName + "===", [&] {
    if (s_useNewSDKManager) {
      SDKManagerNew::Login(SDKName, tag);
      return;
    }
    GetLoginService(SDKName).Login(tag);
  });
}

void SDKManager::LoginByPlatform(LoginPlatform platform, const NullableText& tag) {
  Try("SDKManager Login Exception: ", [&] {
    const engine::RuntimePlatform running = engine::Application::Platform();
    for (auto& adapter : Logins()) {
      // Both tests must hold, and the first match in scheme order wins. On Android, an adapter
      // whose GetPlatform list lacks Android is passed over even if its login platform is the one
      // asked for.
      if (Contains(adapter->GetPlatform(), running) && adapter->GetLoginPlatform() == platform) {
        adapter->Login(tag);
        return;
      }
    }
    // Reached only when no adapter matched. The native layer gets the platform as its enum name,
    // in the place where LoginBySDKName passes an SDK name.
    if (s_useNewSDKManager) {
      engine::Debug::LogWarning("SDKManager LoginByPlatform native login: " + EnumName(platform));
      SDKManagerNew::Login(EnumName(platform), tag);
      return;
    }
    throw engine::Exception("SDKManager Login dont find class by platform:" + RunningName() +
                            " loginPlatform:" + EnumName(platform));
  });
}

// Adapters come first in scheme order, then those native platforms not yet in the result: adapters
// giving A and native giving A and B yield A, B. Two adapters with the same platform give two
// entries. If something throws midway, what was gathered so far is returned.
std::vector<LoginPlatform> SDKManager::GetSupportLoginPlatform() {
  std::vector<LoginPlatform> result;
  Try("SDKManager Login Exception: ", [&] {
    const engine::RuntimePlatform running = engine::Application::Platform();
    for (auto& adapter : Logins())
      if (Contains(adapter->GetPlatform(), running)) result.push_back(adapter->GetLoginPlatform());
    if (s_useNewSDKManager)
      for (LoginPlatform p : SDKManagerNew::GetSupportLoginPlatform())
        if (std::find(result.begin(), result.end(), p) == result.end()) result.push_back(p);
    if (result.empty())
      engine::Debug::LogError("SDKManager Login dont find class by platform:" + RunningName() + " please check config");
  });
  return result;
}

std::vector<std::string> SDKManager::GetLoginPlatformsBySDKTool(const std::vector<std::string>& defaultValue) {
  // The channel property is read only in an Android player; the editor and other platforms get the
  // caller's default.
  if (engine::Application::IsEditor() || engine::Application::Platform() != engine::RuntimePlatform::Android)
    return defaultValue;
  std::string value = GetProperties(std::string(D::PropertiesKey_LoginPlatform), std::string()).value_or("");
  if (value.empty()) return defaultValue;
  std::vector<std::string> out;
  std::size_t start = 0;
  // Splits at each bar and keeps empty pieces: "A||B" gives "A", "" and "B", and a value without a
  // bar comes back whole as one piece.
  while (true) {
    std::size_t bar = value.find('|', start);
    out.push_back(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    // After a bar at the very end, start equals the length. Both find and substr accept that, and
    // the last piece is empty.
    start = bar + 1;
  }
  return out;
}

// --- pay and goods ---------------------------------------------------------------------------------

void SDKManager::Pay(const PayInfo& payInfo) {
  // Carries the exception text out of the catch, so the handlers are called after the failure has
  // been dealt with and outside this try.
  std::string absent;
  try {
    auto& list = Pays();
    // The first adapter in the list takes the payment whatever payInfo.storeName says; the store
    // name is consulted only when the list is empty.
    if (!list.empty()) {
      list.front()->Pay(payInfo);
    } else if (!s_useNewSDKManager) {
      engine::Debug::Log(kNoPaySdk);
      ReportPayFailed(payInfo, kNoPaySdk);
    } else if (GetPrePay(payInfo.storeName)) {
      Try("SDKManager PublicPayClass Exception: ", [&] { GetPayService(kPublicPay).Pay(payInfo); });
    } else {
      SDKManagerNew::Pay(payInfo);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("SDKManager Pay Exception: " + Full(e));
    // Only a missing list without the bridge counts as absent. An exception from an adapter that
    // was given the payment is logged and not reported to the handlers from here.
    if (!s_payServiceList && !s_useNewSDKManager) absent = e.what();
  }
  // Before Init there is neither a pay adapter nor the bridge: the caller still hears of the failure.
  if (!absent.empty()) ReportPayFailed(payInfo, absent);
}

void SDKManager::Pay(const std::string& SDKName, const PayInfo& payInfo) {
  try {
    // The list is tested first so that an absent one is not looked up. Before Init and without the
    // bridge, `has` is false and the payment is reported failed as not configured.
    const bool has = s_payServiceList && GetHasPayService(SDKName);
    engine::Debug::Log("Pay  SDKname " + SDKName + " GetHasSDKService " + (has ? "True" : "False"));
    if (has) {
      GetPayService(SDKName).Pay(payInfo);
    } else if (!s_useNewSDKManager) {
      engine::Debug::LogError(kNoPaySdk);
      ReportPayFailed(payInfo, kNoPaySdk);
    } else if (GetPrePay(SDKName)) {
      Try("SDKManager PublicPayClass Exception: ", [&] { GetPayService(kPublicPay).Pay(payInfo); });
    } else {
      SDKManagerNew::Pay(payInfo);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("SDKManager Pay Exception: " + Full(e));
  }
}

void SDKManager::ConfirmPay(const std::string& SDKName, const std::string& goodID, const NullableText& tag) {
  Try("SDKManager Pay Exception: ", [&] {
    // SDKName is passed on as well, because the generic adapter stands in for stores that have no
    // adapter of their own and could not otherwise tell which one is meant.
    PayInterface& adapter = GetHasPayService(SDKName) ? GetPayService(SDKName) : GetPayService(kPublicPay);
    adapter.ConfirmPay(goodID, tag, SDKName);
  });
}

// Asks the first pay adapter. An empty list makes GetPayService(0) throw, which Try logs, so the
// caller gets null and must test for it.
std::shared_ptr<LocalizedGoodsInfo> SDKManager::GetGoodsInfo(const std::string& goodsID, const NullableText&) {
  std::shared_ptr<LocalizedGoodsInfo> result;
  Try("SDKManager GetGoodsInfo Exception: ", [&] { result = GetPayService(0).GetGoodsInfo(goodsID); });
  return result;
}

std::shared_ptr<LocalizedGoodsInfo> SDKManager::GetGoodsInfo(const std::string& SDKName, const std::string& goodsID,
                                                             const NullableText&) {
  std::shared_ptr<LocalizedGoodsInfo> result;
  Try("SDKManager GetGoodsInfo Exception: ", [&] {
    // An unknown name falls back to the generic adapter only with the bridge on; without it, the
    // result stays null after the log line.
    if (GetHasPayService(SDKName)) {
      result = GetPayService(SDKName).GetGoodsInfo(goodsID);
    } else if (!s_useNewSDKManager) {
      engine::Debug::LogError(kNoPaySdk);
    } else {
      result = GetPayService(kPublicPay).GetGoodsInfo(goodsID);
    }
  });
  return result;
}

// Hands out the address of the list the adapter returns by reference, so the caller does not own
// it. Null means that there was no adapter or that it threw.
GoodsList* SDKManager::GetAllGoodsInfo(const NullableText&) {
  GoodsList* result = nullptr;
  Try("SDKManager GetGoodsInfo Exception: ", [&] { result = &GetPayService(0).GetAllGoodsInfo(); });
  return result;
}

// Has no generic fallback, unlike GetGoodsInfo: a failed lookup of the name ends as null.
GoodsList* SDKManager::GetAllGoodsInfo(const std::string& SDKName, const NullableText&) {
  GoodsList* result = nullptr;
  Try("SDKManager GetGoodsInfo Exception: ", [&] { result = &GetPayService(SDKName).GetAllGoodsInfo(); });
  return result;
}

// Asks the native layer without looking at the bridge flag; both Pay methods test that flag before
// they call this.
bool SDKManager::GetPrePay(const NullableText& SDKName) { return SDKManagerNew::GetPrePay(SDKName); }
bool SDKManager::GetReSendPay(const NullableText& SDKName) { return SDKManagerNew::GetReSendPay(SDKName); }

const std::vector<PayPlatformInfo>& SDKManager::GetAllPayPlatformInfos() {
  // The first answer is kept until ResetForTests, so a StoreName property set after the first call
  // has no effect.
  if (allPayPlatformInfos) return *allPayPlatformInfos;
  auto& list = Pays();
  std::string defaultValue;
  if (list.empty()) {
    defaultValue = "None";
  } else {
    // A flag and not the position decides on the bar, because the skipped generic adapter may
    // stand first. Adapters PublicPayClass, A and B give "A|B".
    bool first = true;
    for (auto& adapter : list) {
      // The generic adapter is no store of its own, so it must not appear among the pay platforms.
      // It is recognised by its class, not by m_SDKName.
      if (engine::SimpleNameOf(engine::DemangledName(typeid(*adapter))) == kPublicPay) continue;
      if (!first) defaultValue += '|';
      first = false;
      defaultValue += adapter->m_SDKName;
      engine::Debug::LogWarning(defaultValue + " " + engine::DemangledName(typeid(*adapter)));
    }
  }
  // The names built from the list serve only as the default for the channel's StoreName property.
  NullableText value = GetProperties(std::string(D::PropertiesKey_StoreName), defaultValue);
  engine::Debug::Log("payPlatformValueFromSDK:" + value.value_or("") + " defaultValue:" + defaultValue +
                     "==" + std::to_string(list.size()));
  allPayPlatformInfos = PayPlatformInfo::GetAllPayPlatform(value);
  return *allPayPlatformInfos;
}

bool SDKManager::IncludeThePayPlatform(StoreName storeName) {
  const std::string name = EnumName(storeName);
  for (const PayPlatformInfo& info : GetAllPayPlatformInfos()) {
    // The match is on the exact text of the enum name, so a platform listed under another spelling
    // is not found.
    if (info.SDKName() == name) {
      engine::Debug::Log("IncludeThePayPlatform:" + name);
      return true;
    }
  }
  return false;
}

// --- adverts ---------------------------------------------------------------------------------------

NullableText SDKManager::GetNowADSDKName() {
  // The channel property wins if it has text, then the first advert adapter's name. The list is
  // tested directly, so the method also works before Init, returning the property as it is, absent
  // or empty.
  NullableText property = GetProperties(std::string(D::PropertiesKey_ADPlatform), std::nullopt);
  if (property && !property->empty()) return property;
  if (s_ADServiceList && !s_ADServiceList->empty()) return s_ADServiceList->front()->m_SDKName;
  return property;
}

namespace {

// First and Named come with an adapter; for Native and None the caller's pointer stays null and
// must not be used.
enum class AdRoute { First, Named, Native, None };

// Which way an advert request goes; `named` is set for the Named route.
AdRoute RouteAd(const NullableText& SDKName, ADInterface*& adapter) {
  auto& list = Ads();
  // Without a name the first adapter serves. With adapter X in the list, no name gives First with
  // X, "X" gives Named, and "Y" gives Native or None depending on the bridge. An empty list sends
  // a nameless request on to the last line.
  if ((!SDKName || SDKName->empty()) && !list.empty()) {
    adapter = list.front().get();
    return AdRoute::First;
  }
  if (SDKName && SDKManager::GetHasSDKService(list, *SDKName)) {
    adapter = &SDKManager::GetADService(*SDKName);
    return AdRoute::Named;
  }
  return SDKManager::s_useNewSDKManager ? AdRoute::Native : AdRoute::None;
}

NullableText AdPlatform() { return SDKManager::GetProperties(std::string(D::PropertiesKey_ADPlatform), std::nullopt); }

}  // namespace

// The short advert methods take the name from the channel property on each call; if it is unset,
// RouteAd falls back to the first adapter.
void SDKManager::LoadAD(ADType adType, const NullableText& tag) { LoadAD(AdPlatform(), adType, tag); }

void SDKManager::LoadAD(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  ADInterface* adapter = nullptr;
  switch (RouteAd(SDKName, adapter)) {
    case AdRoute::First:
      adapter->LoadAD(adType, tag);
      break;
    case AdRoute::Named:
      Try("", [&] { adapter->LoadAD(adType, tag); });
      break;
    case AdRoute::Native:
      SDKManagerNew::LoadAD(SDKName, adType, tag);
      break;
    case AdRoute::None:
      engine::Debug::LogError("广告SDK 没有配置！ ");
      break;
  }
}

bool SDKManager::ADIsLoaded(ADType adType, const NullableText& tag) { return ADIsLoaded(AdPlatform(), adType, tag); }

bool SDKManager::ADIsLoaded(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  // False stands for "not loaded" as well as for no route and for an exception, which only the log
  // tells apart.
  bool result = false;
  Try("SDKManager ADIsLoaded Exception: ", [&] {
    ADInterface* adapter = nullptr;
    switch (RouteAd(SDKName, adapter)) {
      case AdRoute::First:
      case AdRoute::Named:
        result = adapter->IsLoaded(adType, tag);
        break;
      case AdRoute::Native:
        result = SDKManagerNew::ADIsLoaded(SDKName, adType, tag);
        break;
      case AdRoute::None:
        engine::Debug::LogError("SDKManager ADIsLoaded Not find: " + SDKName.value_or(""));
        break;
    }
  });
  return result;
}

void SDKManager::PlayAD(ADType adType, const NullableText& tag) { PlayAD(AdPlatform(), adType, tag); }

void SDKManager::PlayAD(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  Try("SDKManager PlayAD Exception: ", [&] {
    // Written before the route is chosen, so the log shows the requested name even when no adapter
    // is found.
    engine::Debug::LogWarning("======PlayAD==" + SDKName.value_or("") + "===adType==" + EnumName(adType) +
                              "===" + tag.value_or(""));
    ADInterface* adapter = nullptr;
    switch (RouteAd(SDKName, adapter)) {
      case AdRoute::First:
      case AdRoute::Named:
        adapter->PlayAD(adType, tag);
        break;
      case AdRoute::Native:
        SDKManagerNew::PlayAD(SDKName, adType, tag);
        break;
      case AdRoute::None:
        engine::Debug::LogError("SDKManager PlayAD Not find: " + SDKName.value_or(""));
        break;
    }
  });
}

void SDKManager::CloseAD(ADType adType, const NullableText& tag) { CloseAD(AdPlatform(), adType, tag); }

void SDKManager::CloseAD(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  // There is no guard in this method: an exception from the route or the adapter reaches the
  // caller, while PlayAD logs it.
  ADInterface* adapter = nullptr;
  switch (RouteAd(SDKName, adapter)) {
    case AdRoute::First:
    case AdRoute::Named:
      adapter->CloseAD(adType, tag);
      break;
    case AdRoute::Native:
      SDKManagerNew::CloseAD(SDKName, adType, tag);
      break;
    case AdRoute::None:
      engine::Debug::LogError("SDKManager CloseAD Not find: " + SDKName.value_or(""));
      break;
  }
}

}  // namespace sdk

/*
 * Turns facade calls into requests of named text fields and passes them as JSON to static methods
 * of one Java class. Small helpers build the fields shared by a module. Call sends a request
 * without a result, while CallString, CallBool and CallInt go through Guarded and fall back to a
 * default on failure. The Java class is looked up on first use and then shared by all senders.
 * Init has to run before analytics and GetProperties have any effect, because they depend on the
 * isRePackage flag that TestIsRePackage sets.
 */
#include "sdk/sdk_manager_new.h"

#include "core/json/json_text.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "platform/device_facts.h"
#include "sdk/sdk_callback_listener.h"
#include "sdk/sdk_interface_define.h"
#include "sdk/system_info_manager.h"

namespace sdk {

using D = SDKInterfaceDefine;

namespace {

// Without a function the FunctionName field is left out altogether, not sent empty; the Init,
// Dispose and parameterless Login requests have this shape.
SdkRequest Module(std::string_view module, NullableText function = std::nullopt) {
  SdkRequest r;
  r.Add(D::ModuleName, std::string(module));
  if (function) r.Add(D::FunctionName, function);
  return r;
}

std::string Text(std::string_view s) { return std::string(s); }

// A plain JSON object of string members.
std::string EventMapText(const TextMap& data) {
  // The comma goes before every member except the first, so no trailing comma can arise: members
  // a=1 and b=2 give {"a":"1","b":"2"}, and an empty map gives {}. Values stay strings even when
  // they look like numbers.
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : data) {
    if (!first) out += ',';
    first = false;
    core::json_text::AppendString(out, k, core::json_text::Escape::Minimal);
    out += ':';
    core::json_text::AppendString(out, v, core::json_text::Escape::Minimal);
  }
  return out + "}";
}

// R can't be deduced from the Java method name, but it picks the CallStatic result type, so the
// wrappers name it explicitly. Interface() is called inside the try, so a missing Java class
// yields defaultValue just as a failing method does. The JSON is built before the try, so an
// exception from ToJson would reach the caller.
template <class R>
R Guarded(const char* method, const SdkRequest& data, R defaultValue) {
  std::string json = data.ToJson();
  try {
    return SDKManagerNew::Interface().CallStatic<R>(method, {json});
  } catch (const std::exception& e) {
    engine::Debug::LogError("SDKManagerNew Call Error " + engine::ExceptionText(e));
    return defaultValue;
  }
}

}  // namespace

// If constructing the JavaClass throws, the optional stays empty, so a failed lookup isn't
// remembered and the next call tries again. The returned reference points into androidInterface
// and is valid until ResetForTests empties it.
const platform::JavaClass& SDKManagerNew::Interface() {
  if (!androidInterface) androidInterface.emplace(c_javaClassName);
  return *androidInterface;
}

// Turns just a JavaException into null; any other exception still passes through to the caller.
const platform::JavaClass* SDKManagerNew::TryInterface() {
  try {
    return &Interface();
  } catch (const platform::JavaException&) {
    return nullptr;
  }
}

// The order matters: the flag is decided first, then the listener gets its handler, and the Init
// request goes out last, so an answer finds a receiver already in place. Call swallows Java
// failures, so isInit becomes true even when the request didn't get through, and a second Init
// won't resend it unless Dispose ran in between.
void SDKManagerNew::Init() {
  if (isInit) return;
  engine::Debug::Log("SDKManagerNew Init");
  TestIsRePackage();
  auto& object = engine::SceneObject::Create(c_callBackObjectName);
  object.MarkSurviveSceneLoads();
  auto& listener = object.AddComponent<SDKCallBackListener>();
  listener.sdkCallBack = &SDKManagerNew::OnSDKCallBack;
  s_callBackListener = &listener;
  // The object's name travels with the request because the Java side addresses its answers to a
  // scene object by name; it must match the name given to Create above.
  Call(SdkRequest().Add(D::ModuleName, Text(D::ModuleName_Init)).Add(D::ListenerName, Text(c_callBackObjectName)));
  isInit = true;
}

// Obtaining the class is the whole test, and a success also leaves it cached for later calls. The
// flag is raised here but never lowered, so on other platforms or after a failure it keeps its
// previous value, which is false at start.
void SDKManagerNew::TestIsRePackage() {
  if (engine::Application::Platform() == engine::RuntimePlatform::Android) {
    try {
      Interface();
      isRePackage = true;
    } catch (const std::exception& e) {
      engine::Debug::Log("TestIsRePackage" + engine::ExceptionText(e));
    }
  }
  engine::Debug::Log(std::string("isRePackage:") + (isRePackage ? "True" : "False"));
}

// Sends the Dispose request while the listener is still attached, then takes the callback object
// down. Clearing isInit lets a later Init build everything anew. The registered entries in
// s_callBackDict, the isRePackage flag and the cached Java class are kept.
void SDKManagerNew::Dispose() {
  if (!isInit) return;
  Call(Module(D::ModuleName_Dispose));
  // Get() gives null when there is no live listener to detach, in which case just the stored
  // reference is reset. The handler is cleared before Destroy so that a message arriving in
  // between isn't dispatched.
  if (auto* listener = s_callBackListener.Get()) {
    listener->sdkCallBack = nullptr;
    engine::World::Current().Destroy(listener->Owner());
  }
  s_callBackListener.Reset();
  isInit = false;
}

void SDKManagerNew::Call(const SdkRequest& data) {
  std::string json = data.ToJson();
  try {
    const platform::JavaClass& java = Interface();
    // Logged once the class is at hand but before the Java method runs, so this line can be
    // followed by an error line for the same request.
    engine::Debug::LogWarning("SDKManagerNew Call Success ->" + data.ToLogText());
    java.CallStatic<void>("EngineRequestFunction", {json});
  } catch (const std::exception& e) {
    engine::Debug::LogError("SDKManagerNew Call Error " + engine::ExceptionText(e));
  }
}

std::string SDKManagerNew::CallString(const SdkRequest& data, const std::string& defaultValue) {
  return Guarded<std::string>("EngineRequestFunctionString", data, defaultValue);
}

bool SDKManagerNew::CallBool(const SdkRequest& data, bool defaultValue) {
  return Guarded<bool>("EngineRequestFunctionBool", data, defaultValue);
}

int SDKManagerNew::CallInt(const SdkRequest& data, int defaultValue) {
  return Guarded<int>("EngineRequestFunctionInt", data, defaultValue);
}

// --- login, pay, adverts ---------------------------------------------------------------------------

void SDKManagerNew::Login() {
  Call(Module(D::ModuleName_Login)
           .Add(D::Login_ParameterName_Device, platform::DeviceFacts::Current().application_identifier));
}

// SDKName and tag are both passed to Add even when null, unlike the payment and advert requests,
// which use AddIfGiven for the SDK name.
void SDKManagerNew::Login(const NullableText& SDKName, const NullableText& tag) {
  Call(Module(D::ModuleName_Login, Text(D::Login_FunctionName_Login))
           .Add(D::Login_ParameterName_Device, SystemInfoManager::deviceUniqueIdentifier())
           .Add(D::SDKName, SDKName)
           .Add(D::Tag, tag));
}

void SDKManagerNew::LoginOut(const NullableText& SDKName, const NullableText& tag) {
  Call(Module(D::ModuleName_Login, Text(D::Login_FunctionName_LoginOut))
           .Add(D::Login_ParameterName_Device, SystemInfoManager::deviceUniqueIdentifier())
           .Add(D::SDKName, SDKName)
           .Add(D::Tag, tag));
}

// Without a storeName the request has no SDKName field. A missing goodsName is sent as an empty
// text, whereas the other fields are handed to Add as they are. The goods type travels as its enum
// name and the price as text, so renaming an enum member would change what the Java side receives.
void SDKManagerNew::Pay(const PayInfo& payInfo) {
  SdkRequest r;
  r.AddIfGiven(D::SDKName, payInfo.storeName);
  r.Add(D::ModuleName, Text(D::ModuleName_Pay)).Add(D::FunctionName, Text(D::Pay_FunctionName_OnPay));
  r.Add(D::Pay_ParameterName_GoodsID, payInfo.goodsID)
      .Add(D::Pay_ParameterName_GoodsType, EnumName(payInfo.goodsType))
      .Add(D::Pay_ParameterName_OrderID, payInfo.orderID)
      .Add(D::Pay_ParameterName_Price, FloatText(payInfo.price))
      .Add(D::Pay_ParameterName_GoodsName, payInfo.goodsName.value_or(""))
      .Add(D::Pay_ParameterName_Currency, payInfo.currency)
      .Add(D::ParameterName_UserID, payInfo.userID)
      .Add(D::Tag, payInfo.tag)
      .Add(D::Pay_ParameterName_PrepayID, payInfo.prepay_id);
  Call(r);
}

void SDKManagerNew::GetGoodsInfoFromSDK(const NullableText& SDKName, const NullableText& goodsID) {
  SdkRequest r;
  r.AddIfGiven(D::SDKName, SDKName);
  r.Add(D::ModuleName, Text(D::ModuleName_Pay)).Add(D::FunctionName, Text(D::Pay_FunctionName_GetGoodsInfo));
  r.Add(D::Pay_ParameterName_GoodsID, goodsID);
  Call(r);
}

// The token travels under the Receipt field name, next to the goods ID.
void SDKManagerNew::ClearPurchaseBySDK(const NullableText& SDKName, const NullableText& goodsID,
                                       const NullableText& token) {
  SdkRequest r;
  r.AddIfGiven(D::SDKName, SDKName);
  r.Add(D::ModuleName, Text(D::ModuleName_Pay)).Add(D::FunctionName, Text(D::Pay_FunctionName_ClearPurchase));
  r.Add(D::Pay_ParameterName_GoodsID, goodsID).Add(D::Pay_ParameterName_Receipt, token);
  Call(r);
}

namespace {
// Common shape of the four advert requests, which differ just in the function name. The advert
// type is sent by enum name, so those names are part of the agreement with the Java side.
SdkRequest AdRequest(std::string_view function, const NullableText& SDKName, ADType adType, const NullableText& tag) {
  SdkRequest r;
  r.AddIfGiven(D::SDKName, SDKName);
  r.Add(D::ModuleName, Text(D::ModuleName_AD)).Add(D::FunctionName, Text(function));
  r.Add(D::AD_ParameterName_ADType, EnumName(adType)).Add(D::Tag, tag);
  return r;
}
}  // namespace

void SDKManagerNew::LoadAD(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  Call(AdRequest(D::AD_FunctionName_LoadAD, SDKName, adType, tag));
}
void SDKManagerNew::PlayAD(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  Call(AdRequest(D::AD_FunctionName_PlayAD, SDKName, adType, tag));
}
void SDKManagerNew::CloseAD(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  Call(AdRequest(D::AD_FunctionName_CloseAD, SDKName, adType, tag));
}
// Uses the same request shape as the other advert calls but a Java method of its own. There is no
// default here: a missing class or a failing call reaches the caller as an exception.
bool SDKManagerNew::ADIsLoaded(const NullableText& SDKName, ADType adType, const NullableText& tag) {
  std::string json = AdRequest(D::AD_FunctionName_ADIsLoaded, SDKName, adType, tag).ToJson();
  return Interface().CallStatic<bool>("ADIsLoad", {json});
}

// --- analytics -------------------------------------------------------------------------------------

namespace {
// Without this check, each event in a build lacking the Java class would end in an error line from
// Call. It also means that events logged before TestIsRePackage has succeeded are dropped, not
// queued.
void CallLog(const SdkRequest& r) {
  if (SDKManagerNew::isRePackage) SDKManagerNew::Call(r);
}
SdkRequest LogRequest(std::string_view function) { return Module(D::ModuleName_Log, Text(function)); }
// The map is embedded as a JSON text inside the request, so the receiver has to parse it
// separately. No map leaves the field out, while an empty map sends {}.
void AddEventMap(SdkRequest& r, const std::optional<TextMap>& data) {
  if (data) r.Add(D::Log_ParameterName_EventMap, EventMapText(*data));
}
}  // namespace

void SDKManagerNew::Log(const std::string& eventID, const NullableText& label, const std::optional<TextMap>& data) {
  SdkRequest r = LogRequest(D::Log_FunctionName_Event);
  r.Add(D::Log_ParameterName_EventID, eventID).Add(D::Log_ParameterName_EventLabel, label);
  AddEventMap(r, data);
  CallLog(r);
}

void SDKManagerNew::LogLogin(const std::string& accountId, const std::optional<TextMap>& data) {
  SdkRequest r = LogRequest(D::Log_FunctionName_Login);
  r.Add(D::Log_ParameterName_AccountId, accountId);
  AddEventMap(r, data);
  CallLog(r);
}

void SDKManagerNew::LogLoginOut(const std::string& accountId, const std::optional<TextMap>& data) {
  SdkRequest r = LogRequest(D::Log_FunctionName_LoginOut);
  r.Add(D::Log_ParameterName_AccountId, accountId);
  AddEventMap(r, data);
  CallLog(r);
}

void SDKManagerNew::LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                           const std::string& currency, const std::string& payment) {
  CallLog(LogRequest(D::Log_FunctionName_LogPay)
              .Add(D::Pay_ParameterName_OrderID, orderID)
              .Add(D::Pay_ParameterName_GoodsID, goodsID)
              .Add(D::Pay_ParameterName_Price, FloatText(price))
              .Add(D::Pay_ParameterName_Currency, currency)
              .Add(D::Pay_ParameterName_Payment, payment)
              .Add(D::Pay_ParameterName_Count, std::to_string(count)));
}

void SDKManagerNew::LogPaySuccess(const std::string& orderID) {
  CallLog(LogRequest(D::Log_FunctionName_LogPaySuccess).Add(D::Pay_ParameterName_OrderID, orderID));
}

// The amount is a float here, so the Count field carries the output of FloatText, while LogPay,
// LogPurchaseVirtualCurrency and LogUseItem put integer text in the same field.
void SDKManagerNew::LogRewardVirtualCurrency(float count, const std::string& reason) {
  CallLog(LogRequest(D::Log_FunctionName_RewardVirtualCurrency)
              .Add(D::Pay_ParameterName_Count, FloatText(count))
              .Add(D::Log_ParameterName_RewardReason, reason));
}

void SDKManagerNew::LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price) {
  CallLog(LogRequest(D::Log_FunctionName_PurchaseVirtualCurrency)
              .Add(D::Pay_ParameterName_GoodsID, goodsID)
              .Add(D::Pay_ParameterName_Count, std::to_string(num))
              .Add(D::Pay_ParameterName_Price, FloatText(price)));
}

void SDKManagerNew::LogUseItem(const std::string& goodsID, int num) {
  CallLog(LogRequest(D::Log_FunctionName_UseItem)
              .Add(D::Pay_ParameterName_GoodsID, goodsID)
              .Add(D::Pay_ParameterName_Count, std::to_string(num)));
}

// --- real-name checks ------------------------------------------------------------------------------

namespace {
// Shared by the real-name requests that need no further parameter; those with a user ID or an
// amount build their own.
SdkRequest RealName(std::string_view function, const NullableText& SDKName, const NullableText& tag) {
  SdkRequest r = Module(D::ModuleName_RealName, Text(function));
  r.AddIfGiven(D::SDKName, SDKName);
  r.Add(D::Tag, tag);
  return r;
}
}  // namespace

void SDKManagerNew::RealNameOnLogin(const std::string& userID, const NullableText& SDKName, const NullableText& tag) {
  SdkRequest r = Module(D::ModuleName_RealName, Text(D::RealName_FunctionName_OnLogin));
  r.Add(D::ParameterName_UserID, userID).AddIfGiven(D::SDKName, SDKName).Add(D::Tag, tag);
  Call(r);
}

void SDKManagerNew::RealNameOnLogout(const NullableText& SDKName, const NullableText& tag) {
  Call(RealName(D::RealName_FunctionName_OnLogout, SDKName, tag));
}

// The fallback text is itself an enum name, so a failed call parses normally to NotNeed, with one
// error line from Guarded. An answer that matches no member throws in the parser and ends in the
// same status through the catch below.
RealNameStatus SDKManagerNew::GetRealNameType(const NullableText& SDKName, const NullableText& tag) {
  std::string text = CallString(RealName(D::RealName_FunctionName_GetRealNameType, SDKName, tag), "NotNeed");
  try {
    return ParseEnumNameOrThrow<RealNameStatus>(text, "RealNameStatus");
  } catch (const std::exception& e) {
    engine::Debug::LogError("GetRealNameType error:" + engine::ExceptionText(e));
    return RealNameStatus::NotNeed;
  }
}

// A failed call answers true, in line with the NotNeed fallback of GetRealNameType, so a caller
// can't tell it from a real yes except by the error log.
bool SDKManagerNew::IsAdult(const NullableText& SDKName, const NullableText& tag) {
  return CallBool(RealName(D::RealName_FunctionName_IsAdult, SDKName, tag), true);
}

// -1 marks a failed call, so callers must test for it before adding to or comparing the result.
int SDKManagerNew::GetTodayOnlineTime(const NullableText& SDKName, const NullableText& tag) {
  return CallInt(RealName(D::RealName_FunctionName_GetTodayOnlineTime, SDKName, tag), -1);
}

void SDKManagerNew::StartRealNameAttestation(const NullableText& SDKName, const NullableText& tag) {
  Call(RealName(D::RealName_FunctionName_StartRealNameAttestation, SDKName, tag));
}

// Nothing is returned, so a caller can't read the outcome at this point; the amount goes out as
// decimal text, for example 600 as "600".
void SDKManagerNew::CheckPayLimit(const NullableText& SDKName, int payAmount, const NullableText& tag) {
  SdkRequest r;
  r.AddIfGiven(D::SDKName, SDKName);
  r.Add(D::ModuleName, Text(D::ModuleName_RealName)).Add(D::FunctionName, Text(D::RealName_FunctionName_CheckPayLimit));
  r.Add(D::Tag, tag).Add(D::RealName_ParameterName_PayAmount, std::to_string(payAmount));
  Call(r);
}

// Despite the Log in its name this goes through Call, not CallLog, so isRePackage doesn't hold it
// back and a missing class produces an error line.
void SDKManagerNew::LogPayAmount(const NullableText& SDKName, int payAmount, const NullableText& tag) {
  SdkRequest r = Module(D::ModuleName_RealName, Text(D::RealName_FunctionName_LogPayAmount));
  r.Add(D::RealName_ParameterName_PayAmount, std::to_string(payAmount))
      .AddIfGiven(D::SDKName, SDKName)
      .Add(D::Tag, tag);
  Call(r);
}

// --- other services --------------------------------------------------------------------------------

void SDKManagerNew::Exit() { Call(Module(D::ModuleName_Other, Text(D::Other_FunctionName_Exit))); }

void SDKManagerNew::ToClipboard(const std::string& content) {
  Call(Module(D::ModuleName_Other, Text(D::Other_FunctionName_CopyToClipboard))
           .Add(D::Other_ParameterName_Content, content));
}

// A null url leaves the DownloadURL field out of the request; GetAPKSize does the same.
void SDKManagerNew::DownloadApk(const NullableText& url) {
  Call(Module(D::ModuleName_Other, Text(D::Other_FunctionName_DownloadAPK))
           .AddIfGiven(D::Other_ParameterName_DownloadURL, url));
}

void SDKManagerNew::GetAPKSize(const NullableText& url) {
  Call(Module(D::ModuleName_Other, Text(D::Other_FunctionName_GetAPKSize))
           .AddIfGiven(D::Other_ParameterName_DownloadURL, url));
}

// Just notifies the Java side; it neither ends the process nor runs Dispose.
void SDKManagerNew::QuitApplication() {
  Call(Module(D::ModuleName_LifeCycle, Text(D::LifeCycle_FunctionName_OnApplicationQuit)));
}

// --- direct questions ------------------------------------------------------------------------------

std::vector<LoginPlatform> SDKManagerNew::GetSupportLoginPlatform() {
  std::vector<LoginPlatform> out;
  // A missing class gives an empty list, but the Java call below is outside any try, so its
  // failure reaches the caller.
  const platform::JavaClass* java = TryInterface();
  if (!java) return out;
  std::string text = java->CallStatic<std::string>("GetSupportLoginPlatform");
  // Without this check the loop would run once and hand an empty piece to the parser.
  if (text.empty()) return out;
  std::size_t start = 0;
  // Splits at each bar. For "A|B" the first pass finds bar = 1 and takes A, then start becomes 2;
  // the second finds no bar, takes the rest, B, and stops. After a trailing bar, start equals the
  // text length, which substr still accepts, giving an empty last piece. Order and duplicates are
  // kept.
  while (true) {
    std::size_t bar = text.find('|', start);
    std::string_view piece =
        std::string_view(text).substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // The try sits inside the loop so that one unknown name is logged and skipped while the
    // remaining names are still read.
    try {
      out.push_back(ParseEnumNameOrThrow<LoginPlatform>(piece, "LoginPlatform"));
    } catch (const std::exception& e) {
      engine::Debug::LogError("SDKManagerNew GetSupportLoginPlatform error:" + engine::ExceptionText(e));
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

namespace {
// False can mean either that Java said no or that there is no Java class. A failure of the Java
// method itself isn't caught.
bool AskBool(const char* method, const NullableText& SDKName) {
  const platform::JavaClass* java = SDKManagerNew::TryInterface();
  if (!java) return false;
  // A default-constructed JavaValue stands for the absent name, so the Java method still receives
  // one argument, distinct from an empty text.
  platform::JavaValue name = SDKName ? platform::JavaValue(*SDKName) : platform::JavaValue();
  return java->CallStatic<bool>(method, {name});
}
}  // namespace

bool SDKManagerNew::GetPrePay(const NullableText& SDKName) { return AskBool("GetPrePay", SDKName); }
bool SDKManagerNew::GetReSendPay(const NullableText& SDKName) { return AskBool("GetReSendPay", SDKName); }
bool SDKManagerNew::IsSDKExist(const NullableText& SDKName) { return AskBool("IsSDKExist", SDKName); }

// The result has three sources: without the native layer, defaultValue comes back with no Java
// call; a null answer from Java becomes nullopt, not the default; an exception, including one from
// the cast to string, is logged and gives defaultValue.
NullableText SDKManagerNew::GetProperties(const std::string& properties, const std::string& key,
                                          const NullableText& defaultValue) {
  if (!isRePackage) return defaultValue;
  try {
    platform::JavaValue def = defaultValue ? platform::JavaValue(*defaultValue) : platform::JavaValue();
    platform::JavaValue answer = Interface().CallStatic("GetProperties", {properties, key, def});
    if (std::holds_alternative<std::monostate>(answer)) return std::nullopt;
    return platform::JavaCast<std::string>(answer, "GetProperties");
  } catch (const std::exception& e) {
    engine::Debug::LogError("GetProperties Error:" + engine::ExceptionText(e));
    return defaultValue;
  }
}

// Goes further than Dispose by also clearing the registered callbacks, the flag and the cached
// class, so references obtained from Interface() become invalid. It sends no request and doesn't
// destroy the callback object, just detaches its handler.
void SDKManagerNew::ResetForTests() {
  if (auto* listener = s_callBackListener.Get()) listener->sdkCallBack = nullptr;
  s_callBackListener.Reset();
  s_callBackDict.clear();
  isInit = false;
  isRePackage = false;
  androidInterface.reset();
}

}  // namespace sdk

#pragma once
// SDKManagerNew: the bridge to the channel SDK layer of the Android side, behind the one Java class
// "sdkInterface.SdkInterface". Requests go as JSON texts (sdk/sdk_request.h) to its static methods; a few
// questions are asked directly; answers come back as engine messages to the scene object "CallBackObject"
// (sdk/sdk_callback_listener.h) and are dispatched to the facade's result callbacks by OnSDKCallBack.
// Static; main thread only; the Java calls are synchronous.

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "platform/java_runtime.h"
#include "sdk/sdk_records.h"
#include "sdk/sdk_request.h"

namespace sdk {

class SDKCallBackListener;

class SDKManagerNew {
 public:
  static constexpr const char* c_callBackObjectName = "CallBackObject";
  static constexpr const char* c_javaClassName = "sdkInterface.SdkInterface";

  static inline bool isInit = false;
  static inline engine::Ref<SDKCallBackListener> s_callBackListener;
  static inline engine::OrderedMap<std::string, OtherCallBack> s_callBackDict;
  // The Java class exists (the build carries the native SDK layer). Decided by TestIsRePackage.
  static inline bool isRePackage = false;
  static inline std::optional<platform::JavaClass> androidInterface;

  // Start-up: decides isRePackage, makes the callback object (kept across scene loads, so that no answer
  // of a login or payment is lost to a scene change) and sends the Init request. Once.
  static void Init();
  static void TestIsRePackage();
  static void Dispose();

  // Senders: each guarded; a failure logs "SDKManagerNew Call Error " + its text and gives the default.
  static void Call(const SdkRequest& data);
  static std::string CallString(const SdkRequest& data, const std::string& defaultValue);
  static bool CallBool(const SdkRequest& data, bool defaultValue);
  static int CallInt(const SdkRequest& data, int defaultValue);

  // Requests.
  static void Login();
  static void Login(const NullableText& SDKName, const NullableText& tag);
  static void LoginOut(const NullableText& SDKName, const NullableText& tag);
  static void Pay(const PayInfo& payInfo);
  static void GetGoodsInfoFromSDK(const NullableText& SDKName, const NullableText& goodsID);
  static void ClearPurchaseBySDK(const NullableText& SDKName, const NullableText& goodsID, const NullableText& token);
  static void LoadAD(const NullableText& SDKName, ADType adType, const NullableText& tag);
  static void PlayAD(const NullableText& SDKName, ADType adType, const NullableText& tag);
  static void CloseAD(const NullableText& SDKName, ADType adType, const NullableText& tag);
  // Asks Java's ADIsLoad directly; not guarded.
  static bool ADIsLoaded(const NullableText& SDKName, ADType adType, const NullableText& tag);
  static void LoadAD(ADType adType, const NullableText& tag) { LoadAD(std::nullopt, adType, tag); }
  static void PlayAD(ADType adType, const NullableText& tag) { PlayAD(std::nullopt, adType, tag); }
  static void CloseAD(ADType adType, const NullableText& tag) { CloseAD(std::nullopt, adType, tag); }
  static bool ADIsLoaded(ADType adType, const NullableText& tag) { return ADIsLoaded(std::nullopt, adType, tag); }

  // Analytics: sent only when isRePackage.
  static void Log(const std::string& eventID, const NullableText& label, const std::optional<TextMap>& data);
  static void Log(const std::string& eventID, const std::optional<TextMap>& data) { Log(eventID, std::nullopt, data); }
  static void LogLogin(const std::string& accountId, const std::optional<TextMap>& data);
  static void LogLoginOut(const std::string& accountId, const std::optional<TextMap>& data);
  static void LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                     const std::string& currency, const std::string& payment);
  static void LogPaySuccess(const std::string& orderID);
  static void LogRewardVirtualCurrency(float count, const std::string& reason);
  static void LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price);
  static void LogUseItem(const std::string& goodsID, int num);

  // Real-name checks.
  static void RealNameOnLogin(const std::string& userID, const NullableText& SDKName, const NullableText& tag);
  static void RealNameOnLogout(const NullableText& SDKName, const NullableText& tag);
  static RealNameStatus GetRealNameType(const NullableText& SDKName, const NullableText& tag);
  static bool IsAdult(const NullableText& SDKName, const NullableText& tag);
  static int GetTodayOnlineTime(const NullableText& SDKName, const NullableText& tag);
  static void StartRealNameAttestation(const NullableText& SDKName, const NullableText& tag);
  static void CheckPayLimit(const NullableText& SDKName, int payAmount, const NullableText& tag);
  static void LogPayAmount(const NullableText& SDKName, int payAmount, const NullableText& tag);

  // Other services.
  static void Exit();
  static void ToClipboard(const std::string& content);
  static void DownloadApk(const NullableText& url);
  static void GetAPKSize(const NullableText& url);
  static void QuitApplication();

  // Direct questions.
  static std::vector<LoginPlatform> GetSupportLoginPlatform();
  static bool GetPrePay(const NullableText& SDKName);
  static bool GetReSendPay(const NullableText& SDKName);
  static bool IsSDKExist(const NullableText& SDKName);
  static NullableText GetProperties(const std::string& properties, const std::string& key,
                                    const NullableText& defaultValue);

  // Answers (sdk/sdk_callbacks.cpp).
  static void OnSDKCallBack(const TextMap& data);
  static void AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);
  static void RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);

  static void ResetForTests();

  // The Java class, obtained on first use and kept; throws when there is none.
  static const platform::JavaClass& Interface();
  static const platform::JavaClass* TryInterface();  // null when there is none
};

}  // namespace sdk

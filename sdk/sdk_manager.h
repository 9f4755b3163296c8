#pragma once
// SDKManager: the SDK facade. Its registry side builds the adapters named by the scheme configuration
// "SDKConfig_Android" once (Init), finds them by name, type or index and runs their second-stage set-up;
// its routing side sends every login, pay, goods, advert, analytics, real-name and other request to an
// adapter or, when the scheme asks for the native bridge ("bridged"), to the Android SDK layer
// (sdk/sdk_manager_new.h), and hands results back through the result callbacks below.
//
// Before Init builds them the adapter lists are absent: an operation that reads one fails with
// "SDKManager <kind> adapters absent: Init has not built them" (logged by the guarded operations, thrown
// by the others). Static; main thread only.

#include <boost/describe/class.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/log.h"
#include "engine/reflect/type_name.h"
#include "sdk/sdk_interface.h"
#include "sdk/sdk_records.h"

namespace sdk {

// One scheme entry: an adapter's class name and a JSON object text of values for its public fields.
struct SDKConfigData {
  std::string SDKName;
  std::string SDKContent;
  BOOST_DESCRIBE_CLASS(SDKConfigData, (), (SDKName, SDKContent), (), ())
};

struct SchemeData {
  std::string SchemeName;
  bool UseNewSDKManager = false;
  std::vector<SDKConfigData> LogScheme;
  std::vector<SDKConfigData> LoginScheme;
  std::vector<SDKConfigData> ADScheme;
  std::vector<SDKConfigData> PayScheme;
  std::vector<SDKConfigData> RealNameScheme;
  std::vector<SDKConfigData> OtherScheme;
  BOOST_DESCRIBE_CLASS(SchemeData, (),
                       (SchemeName, UseNewSDKManager, LogScheme, LoginScheme, ADScheme, PayScheme, RealNameScheme,
                        OtherScheme),
                       (), ())
};

// What the online services fill: the real-name manager's start; and, for tests, a stand-in for the
// bridged pay adapter (by default sdk/channel_pay_adapters.h's PublicPayClass).
struct SdkSlots {
  std::function<std::shared_ptr<PayInterface>()> public_pay_factory;  // makes a "PublicPayClass"
  std::function<void()> real_name_manager_start;                      // RealNameManager::GetInstance().Init()
};

template <class T>
using AdapterList = std::optional<std::vector<std::shared_ptr<T>>>;

class SDKManager {
 public:
  static constexpr const char* c_ConfigName = "SDKConfig_Android";
  static constexpr const char* c_KeyName = "SDKInfo";

  static inline bool isInit = false;
  static inline NullableText UserID;
  static inline AdapterList<LoginInterface> s_loginServiceList;
  static inline AdapterList<PayInterface> s_payServiceList;
  static inline AdapterList<ADInterface> s_ADServiceList;
  static inline AdapterList<LogInterface> s_logServiceList;
  static inline AdapterList<OtherSDKInterface> s_otherServiceList;
  static inline AdapterList<RealNameInterface> s_realNameServiceList;
  static inline bool s_useNewSDKManager = false;

  // Result callbacks; assigning one replaces its whole set, subscribers Add to it.
  static inline sdk::LoginCallBack s_loginCallBack;
  static inline PayCallBack s_payCallBack;
  static inline ADCallBack s_adCallBack;
  static inline GoodsInfoCallBack s_goodsInfoCallBack;
  static inline sdk::RealNameCallBack s_realNameCallBack;
  static inline sdk::PayLimitCallBack s_payLimitCallBack;
  static inline sdk::RealNameLogoutCallBack s_RealNameLogoutCallBack;

  static inline engine::OrderedMap<std::string, OtherCallBack> s_callBackDict;
  static inline std::optional<std::vector<PayPlatformInfo>> allPayPlatformInfos;
  static inline engine::OrderedMap<std::string, std::string> propertiesNoRepackage;

  static SdkSlots& Slots();

  // --- registry (sdk/sdk_manager_registry.cpp) ---
  static void Init();
  static std::optional<SchemeData> LoadGameSchemeConfig();
  static void ExtraInit(SDKType type, const NullableText& sdkName, const NullableText& tag);
  static void CheckInit();  // throws "SDKManager not init !"

  static LoginInterface& GetLoginService(const std::string& name);
  static PayInterface& GetPayService(const std::string& name);
  static ADInterface& GetADService(const std::string& name);
  static LogInterface& GetLogService(const std::string& name);
  static OtherSDKInterface& GetOtherService(const std::string& name);

  static LoginInterface& GetLoginService(int index);
  static PayInterface& GetPayService(int index);
  static RealNameInterface& GetRealNameService(int index);
  static ADInterface& GetADService(int index);
  static LogInterface& GetLogService(int index);
  static OtherSDKInterface& GetOtherService(int index);

  // By type: the adapter named after T's simple class name.
  template <class T>
  static T& GetLoginService() {
    return Typed<T>(GetLoginService(Simple<T>()));
  }
  template <class T>
  static T& GetPayService() {
    return Typed<T>(GetPayService(Simple<T>()));
  }
  template <class T>
  static T& GetADService() {
    return Typed<T>(GetADService(Simple<T>()));
  }
  template <class T>
  static T& GetLogService() {
    return Typed<T>(GetLogService(Simple<T>()));
  }
  template <class T>
  static T& GetOtherService() {
    return Typed<T>(GetOtherService(Simple<T>()));
  }

  static bool GetHasPayService(const std::string& name);
  template <class T>
  static bool GetHasSDKService(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    for (const auto& a : list)
      if (a->m_SDKName == name) return true;
    return false;
  }
  // The first adapter of that name; none throws "GetSDKService <Base> Exception dont find ->name<-".
  template <class T>
  static T& GetSDKService(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    for (const auto& a : list)
      if (a->m_SDKName == name) return *a;
    throw engine::Exception("GetSDKService " + std::string(engine::SimpleTypeName<T>()) + " Exception dont find ->" +
                            name + "<-");
  }

  // The kind's list, or the absent-list error.
  template <class T>
  static std::vector<std::shared_ptr<T>>& ListOf(AdapterList<T>& list, const char* kind) {
    if (!list) ThrowAbsent(kind);
    return *list;
  }

  // --- login ---
  static void Login(const NullableText& tag);
  static void LoginOut(const std::string& SDKName, const NullableText& tag);
  static void LoginBySDKName(const std::string& SDKName, const NullableText& tag);
  static void LoginByPlatform(LoginPlatform platform, const NullableText& tag);
  static std::vector<LoginPlatform> GetSupportLoginPlatform();
  static std::vector<std::string> GetLoginPlatformsBySDKTool(const std::vector<std::string>& defaultValue);

  // --- pay and goods ---
  static void Pay(const PayInfo& payInfo);
  static void Pay(const std::string& SDKName, const PayInfo& payInfo);
  static void ConfirmPay(const std::string& SDKName, const std::string& goodID, const NullableText& tag);
  static std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const NullableText& tag);
  static std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& SDKName, const std::string& goodsID,
                                                          const NullableText& tag);
  // Null after a logged failure.
  static GoodsList* GetAllGoodsInfo(const NullableText& tag);
  static GoodsList* GetAllGoodsInfo(const std::string& SDKName, const NullableText& tag);
  static bool GetPrePay(const NullableText& SDKName);
  static bool GetReSendPay(const NullableText& SDKName);
  static const std::vector<PayPlatformInfo>& GetAllPayPlatformInfos();
  static bool IncludeThePayPlatform(StoreName storeName);

  // --- adverts (without SDKName: the channel property "ADPlatform") ---
  static NullableText GetNowADSDKName();
  static void LoadAD(ADType adType, const NullableText& tag);
  static void LoadAD(const NullableText& SDKName, ADType adType, const NullableText& tag);
  static bool ADIsLoaded(ADType adType, const NullableText& tag);
  static bool ADIsLoaded(const NullableText& SDKName, ADType adType, const NullableText& tag);
  static void PlayAD(ADType adType, const NullableText& tag);
  static void PlayAD(const NullableText& SDKName, ADType adType, const NullableText& tag);
  static void CloseAD(ADType adType, const NullableText& tag);
  static void CloseAD(const NullableText& SDKName, ADType adType, const NullableText& tag);

  // --- analytics (sdk/sdk_manager_services.cpp); each throws "SDKManager not init !" before Init ---
  static void Log(const std::string& eventID, const std::optional<TextMap>& data);
  static void LogLogin(const std::string& accountID, const std::optional<TextMap>& data);
  static void LogLoginOut(const std::string& accountID);
  static void LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                     const std::string& currency, const std::string& payment);
  static void LogPaySuccess(const std::string& orderID);
  static void LogRewardVirtualCurrency(float count, const std::string& reason);
  static void LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price);
  static void LogUseItem(const std::string& goodsID, int num);

  // --- real-name checks (amounts in cents) ---
  static void RealNameLogin(const std::string& userID, const NullableText& SDKName, const NullableText& tag);
  static void RealNameLogout(const NullableText& SDKName, const NullableText& tag);
  static RealNameStatus GetRealNameType(const NullableText& SDKName, const NullableText& tag);
  static bool IsAdult(const NullableText& SDKName, const NullableText& tag);
  static int GetTodayOnlineTime(const NullableText& SDKName, const NullableText& tag);
  static void StartRealNameAttestation(const NullableText& SDKName, const NullableText& tag);
  static void CheckPayLimit(int payAmount, const NullableText& SDKName, const NullableText& tag);
  static void LogPayAmount(int payAmount, const NullableText& SDKName, const NullableText& tag);

  // --- other services ---
  static void Share(const std::string& SDKName, const std::string& content);
  static void InitShare(const std::vector<std::shared_ptr<ShareInterface>>& list);
  static void ToClipboard(const std::string& content);
  static void DownloadApk(const NullableText& url);
  static void GetAPKSize(const NullableText& url);
  static void QuitApplication();
  static bool IsSDKExist(const std::string& SDKName);
  static void AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);
  static void RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);

  // --- channel properties ---
  static void SetProperties(const std::string& key, const std::string& value);
  static NullableText GetPropertiesFromLocal(const std::string& key, const NullableText& defaultValue);
  static NullableText GetProperties(const std::string& key, const NullableText& defaultValue);
  static NullableText GetProperties(const std::string& properties, const std::string& key,
                                    const NullableText& defaultValue);

  static void ResetForTests();

 private:
  [[noreturn]] static void ThrowAbsent(const char* kind);
  template <class T>
  static std::string Simple() {
    return std::string(engine::SimpleTypeName<T>());
  }
  template <class T, class B>
  static T& Typed(B& adapter) {
    if constexpr (std::is_same_v<T, B>) {
      return adapter;
    } else {
      if (auto* t = dynamic_cast<T*>(&adapter)) return *t;
      throw engine::Exception("GetSDKService ->" + Simple<T>() + "<- is another class");
    }
  }
};

}  // namespace sdk

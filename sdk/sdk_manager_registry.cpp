// SDKManager's registry side: the scheme, the one-time Init that builds and initialises the adapters, the
// lookups and the second-stage ExtraInit.
#include "core/data/config_manager.h"
#include "core/json/json_tool.h"
#include "engine/base/log.h"
#include "sdk/channel_pay_adapters.h"
#include "sdk/sdk_adapter_table.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace sdk {

namespace {

// The kind names end up in the exception of LoadService and the log line of InitSDKList, and go to
// ListOf beside the list they describe, so name and list must be paired correctly at each call.
const char* const kLogin = "LoginInterface";
const char* const kPay = "PayInterface";
const char* const kAD = "ADInterface";
const char* const kLog = "LogInterface";
const char* const kOther = "OtherSDKInterface";
const char* const kRealName = "RealNameInterface";

// A blank SDKName never reaches the adapter table. It yields the null adapter, which LoadService
// then turns down, so a blank entry in PayScheme fails with "entry -><- is no PayInterface".
std::shared_ptr<SDKInterfaceBase> AnalysisConfig(const SDKConfigData& entry) {
  if (entry.SDKName.empty()) return std::make_shared<NullSDKInterface>();
  return SdkAdapterTable::Create(entry.SDKName, entry.SDKContent);
}

// Builds one kind's list; an adapter of another kind (or the null adapter, which is of none) stops the build.
template <class T>
void LoadService(AdapterList<T>& list, const std::vector<SDKConfigData>& entries, const char* kind) {
  // Done before the loop so that a kind without entries still gets a list. An empty list means
  // "built, nothing configured", while an absent one means it was not built.
  list.emplace();
  for (const SDKConfigData& entry : entries) {
    std::shared_ptr<SDKInterfaceBase> made = AnalysisConfig(entry);
    // The cast shares ownership with `made` and gives null for an adapter of the wrong type as
    // well as for a null pointer, so the one check below covers both.
    auto adapter = std::dynamic_pointer_cast<T>(made);
    if (!adapter) throw engine::Exception("SDKManager scheme entry ->" + entry.SDKName + "<- is no " + kind);
    list->push_back(std::move(adapter));
  }
}

std::string Full(const std::exception& e) { return engine::ExceptionText(e); }

// typeid on a reference to a polymorphic object gives its concrete class, so the name is that of
// the actual adapter and not of SDKInterfaceBase.
std::string SimpleClassName(const SDKInterfaceBase& adapter) {
  return std::string(engine::SimpleNameOf(engine::DemangledName(typeid(adapter))));
}

// Each adapter has its own guard: one whose Init throws is logged, stays in the list and does not
// keep the next from being initialised.
template <class T>
void InitSDKList(std::vector<std::shared_ptr<T>>& list, const char* kind) {
  for (auto& adapter : list) {
    try {
      // Set before Init, so an adapter already has its name while it initialises and keeps it if
      // Init throws.
      adapter->m_SDKName = SimpleClassName(*adapter);
      adapter->Init();
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("Init ") + kind + " SDK Exception:\n" + Full(e));
    }
  }
}

// A failing adapter is logged under its name and the loop goes on, so the caller of the whole-list
// form is not told of it.
template <class T>
void AllExtraInit(std::vector<std::shared_ptr<T>>& list, const NullableText& tag) {
  for (auto& adapter : list) {
    try {
      adapter->ExtraInit(tag);
    } catch (const std::exception& e) {
      engine::Debug::LogError("AllExtraInit Exception " + adapter->m_SDKName + " " + e.what());
    }
  }
}

// There is no guard here: an exception from the lookup or from the adapter passes through
// SDKManager::ExtraInit to its caller.
template <class T>
void OneExtraInit(std::vector<std::shared_ptr<T>>& list, const std::string& name, const NullableText& tag) {
  SDKManager::GetSDKService<T>(list, name).ExtraInit(tag);
}

// Turns each successful payment raised on s_payCallBack into a LogPay call with a fixed count of
// 1. A failed payment leaves only the log line.
void OnPayCallBackListener(const OnPayInfo& info) {
  engine::Debug::Log(std::string("自动上报支付 success >") + (info.isSuccess ? "True" : "False") + "<");
  if (info.isSuccess)
    SDKManager::LogPay(info.orderID, info.goodsId, 1, info.price, info.currency, EnumName(info.storeName));
}

// Resets the lists instead of emptying them, which puts them back in the absent state that Pay and
// GetNowADSDKName test for.
void DropLists() {
  SDKManager::s_loginServiceList.reset();
  SDKManager::s_ADServiceList.reset();
  SDKManager::s_payServiceList.reset();
  SDKManager::s_logServiceList.reset();
  SDKManager::s_realNameServiceList.reset();
  SDKManager::s_otherServiceList.reset();
}

}  // namespace

// The local static is built on first use, so hooks can be placed here before Init, which reads
// public_pay_factory and real_name_manager_start from it.
SdkSlots& SDKManager::Slots() {
  static SdkSlots slots;
  return slots;
}

void SDKManager::ThrowAbsent(const char* kind) {
  throw engine::Exception(std::string("SDKManager ") + kind + " adapters absent: Init has not built them");
}

// An empty result has two causes: the config does not exist, which is a plain log line, or reading
// or parsing it threw, which is logged as an error.
std::optional<SchemeData> SDKManager::LoadGameSchemeConfig() {
  if (!core::ConfigManager::GetIsExistConfig(c_ConfigName)) {
    engine::Debug::Log("LoadGameSchemeConfig null");
    return std::nullopt;
  }
  try {
    std::string text = core::ConfigManager::GetData(c_ConfigName, c_KeyName).m_content;
    return core::JsonObjectMapper::FromJson<SchemeData>(text);
  } catch (const std::exception& e) {
    engine::Debug::LogError("LoadGameSchemeConfig error " + Full(e));
    return std::nullopt;
  }
}

void SDKManager::Init() {
  if (isInit) return;
  // Set before the work starts, so a nested call returns at once and a failed Init is not tried
  // again. It therefore says that Init was begun, not that it succeeded.
  isInit = true;
  // Marks the span in which a failure must drop the lists. Once all six are built, a later
  // exception leaves them in use.
  bool building = false;
  try {
    // A game without a scheme is no error: Init ends quietly, with the lists absent and the pay
    // listener not added.
    if (!core::ConfigManager::GetIsExistConfig(c_ConfigName)) return;
    std::optional<SchemeData> scheme = LoadGameSchemeConfig();
    // Existence was checked above, so an empty scheme here means that reading it failed. The throw
    // takes it to the common log line at the end.
    if (!scheme) throw engine::Exception("the scheme ->" + std::string(c_ConfigName) + "<- could not be read");
    s_useNewSDKManager = scheme->UseNewSDKManager;
    // The bridge starts before any adapter is made, and an exception from it ends Init with no
    // list built.
    if (s_useNewSDKManager) SDKManagerNew::Init();
    engine::Debug::Log("SDKManager Init");

    // One bad entry costs all six lists. If LogScheme holds a wrong kind, the login, AD and pay
    // lists are already filled, and the catch drops them too.
    building = true;
    LoadService(s_loginServiceList, scheme->LoginScheme, kLogin);
    LoadService(s_ADServiceList, scheme->ADScheme, kAD);
    LoadService(s_payServiceList, scheme->PayScheme, kPay);
    LoadService(s_logServiceList, scheme->LogScheme, kLog);
    LoadService(s_realNameServiceList, scheme->RealNameScheme, kRealName);
    LoadService(s_otherServiceList, scheme->OtherScheme, kOther);
    building = false;

    // Login adapters keep the name their SDKContent gave them.
    for (auto& adapter : *s_loginServiceList) {
      try {
        adapter->Init();
      } catch (const std::exception& e) {
        engine::Debug::LogError("Init LoginInterface SDK Exception:\n" + Full(e));
      }
    }
    InitSDKList(*s_ADServiceList, kAD);
    // Pay adapters name themselves in their Init.
    for (auto& adapter : *s_payServiceList) {
      try {
        adapter->Init();
      } catch (const std::exception& e) {
        engine::Debug::LogError("Init PayInterface SDK Exception:\n" + Full(e) + " " + adapter->m_SDKName);
      }
    }
    if (s_useNewSDKManager) {
      // The generic adapter, for every store whose native layer wants a server pre-pay order.
      std::shared_ptr<PayInterface> generic =
          Slots().public_pay_factory ? Slots().public_pay_factory() : std::make_shared<PublicPayClass>();
      // Runs before the adapter joins the list, so a generic adapter whose Init throws is not
      // added.
      generic->Init();
      // Appended after the scheme's adapters, so the front of the list, which Pay(payInfo) uses,
      // is the generic adapter only when PayScheme is empty.
      s_payServiceList->push_back(std::move(generic));
    }
    InitSDKList(*s_logServiceList, kLog);
    InitSDKList(*s_otherServiceList, kOther);
    InitSDKList(*s_realNameServiceList, kRealName);

    // Added after the adapters' Init, so a payment result raised while they initialise does not
    // reach this listener on a first run.
    s_payCallBack.Add<&OnPayCallBackListener>();
    if (Slots().real_name_manager_start) Slots().real_name_manager_start();
  } catch (const std::exception& e) {
    // A build that stopped part-way leaves no half-built lists for the routing to use.
    if (building) DropLists();
    engine::Debug::LogError(std::string("SDKManager Init Exception: ") + e.what());
  }
}

// Passes as soon as Init has begun, even if that run ended without lists, so it proves nothing
// about the adapters.
void SDKManager::CheckInit() {
  if (!isInit) throw engine::Exception("SDKManager not init !");
}

void SDKManager::ExtraInit(SDKType type, const NullableText& sdkName, const NullableText& tag) {
  auto run = [&](auto& list, const char* kind) {
    auto& l = ListOf(list, kind);
    // Only an absent name means the whole list. A present but empty name is looked up like any
    // other.
    if (!sdkName)
      AllExtraInit(l, tag);
    else
      OneExtraInit(l, *sdkName, tag);
  };
  switch (type) {
    case SDKType::Log:
      run(s_logServiceList, kLog);
      break;
    case SDKType::Login:
      run(s_loginServiceList, kLogin);
      break;
    case SDKType::AD:
      run(s_ADServiceList, kAD);
      break;
    case SDKType::Pay:
      run(s_payServiceList, kPay);
      break;
    case SDKType::RealName:
      run(s_realNameServiceList, kRealName);
      break;
    case SDKType::Other:
      run(s_otherServiceList, kOther);
      break;
    default:
      break;
  }
}

// The lookups return a reference to an adapter that the list owns, so it must not be kept beyond
// ResetForTests.
LoginInterface& SDKManager::GetLoginService(const std::string& name) {
  return GetSDKService(ListOf(s_loginServiceList, kLogin), name);
}
PayInterface& SDKManager::GetPayService(const std::string& name) {
  return GetSDKService(ListOf(s_payServiceList, kPay), name);
}
ADInterface& SDKManager::GetADService(const std::string& name) {
  return GetSDKService(ListOf(s_ADServiceList, kAD), name);
}
LogInterface& SDKManager::GetLogService(const std::string& name) {
  return GetSDKService(ListOf(s_logServiceList, kLog), name);
}
OtherSDKInterface& SDKManager::GetOtherService(const std::string& name) {
  return GetSDKService(ListOf(s_otherServiceList, kOther), name);
}

namespace {
template <class T>
T& AtIndex(std::vector<std::shared_ptr<T>>& list, int index, const char* operation) {
  // Tested before the cast, because -1 as std::size_t would be a huge number and be reported as
  // past the end. With two adapters, index 2 fails the next check with "index->2 count->2".
  if (index < 0) throw std::out_of_range(std::string(operation) + ": index must be non-negative");
  if (static_cast<std::size_t>(index) >= list.size())
    throw engine::Exception(std::string(operation) + " error index->" + std::to_string(index) + " count->" +
                            std::to_string(list.size()));
  return *list[static_cast<std::size_t>(index)];
}
}  // namespace

LoginInterface& SDKManager::GetLoginService(int index) {
  return AtIndex(ListOf(s_loginServiceList, kLogin), index, "GetLoginService");
}
PayInterface& SDKManager::GetPayService(int index) {
  return AtIndex(ListOf(s_payServiceList, kPay), index, "GetPayService");
}
RealNameInterface& SDKManager::GetRealNameService(int index) {
  return AtIndex(ListOf(s_realNameServiceList, kRealName), index, "GetRealNameService");
}
ADInterface& SDKManager::GetADService(int index) {
  return AtIndex(ListOf(s_ADServiceList, kAD), index, "GetADService");
}
LogInterface& SDKManager::GetLogService(int index) {
  return AtIndex(ListOf(s_logServiceList, kLog), index, "GetLogService");
}
OtherSDKInterface& SDKManager::GetOtherService(int index) {
  return AtIndex(ListOf(s_otherServiceList, kOther), index, "GetOtherService");
}

bool SDKManager::GetHasPayService(const std::string& name) {
  return GetHasSDKService(ListOf(s_payServiceList, kPay), name);
}

void SDKManager::ResetForTests() {
  isInit = false;
  UserID.reset();
  DropLists();
  s_useNewSDKManager = false;
  s_loginCallBack.Clear();
  s_payCallBack.Clear();
  s_adCallBack.Clear();
  s_goodsInfoCallBack.Clear();
  s_realNameCallBack.Clear();
  s_payLimitCallBack.Clear();
  s_RealNameLogoutCallBack.Clear();
  s_callBackDict.clear();
  // GetAllPayPlatformInfos caches its answer here; left in place, it would go on describing the
  // previous scheme's adapters.
  allPayPlatformInfos.reset();
  propertiesNoRepackage.clear();
  // Clears the hooks too, so a test has to set its own after this call and before Init.
  Slots() = {};
}

}  // namespace sdk

/*
 * Lets a connected console call marked static functions by name. Registration describes the
 * functions and lists their classes; OnStart picks the marked ones into the catalogue that both
 * Describe and Invoke read, so registration has to come before the service starts. At login the
 * player is sent one description per catalogue entry; a later call is matched by class and method
 * name, and its answer goes back on the session it came from. Apart from Log, the functions
 * offered work on player preferences.
 */
#include "diagnostics/remote_invoking.h"

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "engine/reflect/type_of.h"
#include "engine/reflect/type_registry.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/network_managers.h"

namespace diag {
namespace {

// Builds a matching delegate each time: the id is made from the service and the method, since
// lambdas cannot be compared. OnStop can thus remove what OnStart added without keeping the
// delegate.
peernet::MessageHandlerDelegate CallHandler(RemoteInvokingService* self) {
  peernet::MessageHandlerDelegate d;
  d.Add(engine::HandlerId{self, engine::FunctionKeyOf<&RemoteInvokingService::OnRemoteInvokingEvent>()},
        [self](const peernet::NetMessageData& m) { self->OnRemoteInvokingEvent(m); });
  return d;
}

const ParamsDescriptionAttribute* DescriptionOf(const engine::ParamInfo& param) {
  const engine::Attribute* a = engine::FindAttribute(param.attributes, kParamsDescriptionAttribute);
  return a ? a->data.TryGet<ParamsDescriptionAttribute>() : nullptr;
}

std::string Dotted(std::string name) {
  // The search resumes just after the dot written: in "a::b::c" the match at 1 gives "a.b::c", and
  // the next search starts at 2.
  for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
  return name;
}

}  // namespace

std::vector<const engine::TypeInfo*>& RemoteInvokingService::CatalogueClasses() {
  // Built on first use, so it can be filled whatever the order of static initialisation. It holds
  // plain pointers, so the type infos have to outlive it.
  static std::vector<const engine::TypeInfo*> classes;
  return classes;
}

// Types are recognised by address, which relies on one TypeInfo per type. Describe sends these
// names and Invoke compares against them, so a change here also changes what a console must send
// back.
std::string RemoteInvokingService::TypeFullName(const engine::TypeInfo& type) {
  if (&type == &engine::TypeOf<std::string>()) return "System.String";
  if (&type == &engine::TypeOf<bool>()) return "System.Boolean";
  if (&type == &engine::TypeOf<std::int32_t>()) return "System.Int32";
  if (&type == &engine::TypeOf<float>()) return "System.Single";
  if (&type == &engine::TypeOf<double>()) return "System.Double";
  return Dotted(type.full_name);
}

void RemoteInvokingService::OnStart() {
  catalogue_.clear();
  // Entries point into each type's own method list, so that list must not change while the
  // catalogue is in use.
  for (const engine::TypeInfo* type : CatalogueClasses())
    for (const auto& method : type->methods)
      if (method.is_static && engine::HasAttribute(method.attributes, kRemoteInvokingAttribute))
        catalogue_.push_back({type, &method});
  // The flag keeps a second start from adding the handler again; without a message manager it
  // stays false, so a later start can still register.
  if (!registered_ && msgManager_) {
    msgManager_->RegisterMsgEvent<UseMethod2Server>(CallHandler(this));
    registered_ = true;
  }
}

void RemoteInvokingService::OnStop() {
  // The handler holds a raw pointer to this service, so it has to be removed before the service is
  // destroyed.
  if (registered_ && msgManager_) msgManager_->UnregisterMsgEvent<UseMethod2Server>(CallHandler(this));
  registered_ = false;
  CustomServiceBase::OnStop();
}

// Tries the function named in the description, looked up in the class that owns the described
// method. An absent or non-static one is passed over silently; one that throws or has another
// return type is logged. Each of these cases falls back to the type's own default, and a value
// without a JSON form gives an empty text.
std::string RemoteInvokingService::GetDefaultValueString(const engine::TypeInfo& classType,
                                                         const engine::TypeInfo& parameterType,
                                                         const ParamsDescriptionAttribute* description) {
  engine::Value value;
  if (description && !description->getDefaultValueMethodName.empty()) {
    const engine::MethodInfo* fn = classType.FindMethod(description->getDefaultValueMethodName);
    if (fn && fn->is_static) {
      const engine::TypeInfo& result = fn->result();
      if (&result != &parameterType) {
        engine::Debug::LogError("GetDefaultValueString Method:" + Dotted(classType.full_name) + "." + fn->name +
                                " ReturnType(" + TypeFullName(result) + ") is different from parameterType(" +
                                parameterType.name + ")");
      } else {
        try {
          value = fn->Invoke(nullptr, {});
        } catch (const std::exception& e) {
          engine::Debug::LogError(engine::ExceptionText(e));
          value = engine::Value();
        }
      }
    }
  }
  if (value.Empty()) value = engine::Value::Default(parameterType);
  return peernet::JsonReflectUtils::ToJson(value).value_or("");
}

std::vector<std::string> RemoteInvokingService::GetTypeSelectItemValues(const engine::TypeInfo& type,
                                                                        const ParamsDescriptionAttribute* description) {
  // A list offers the choices of its elements, so a list of bool also gives "true" and "false".
  const engine::TypeInfo& item = type.kind == engine::TypeKind::List && type.element ? type.element() : type;
  if (&item == &engine::TypeOf<bool>()) return {"true", "false"};
  if (item.kind == engine::TypeKind::Enum) {
    // Sorted in a copy, because the member list belongs to the shared type info; the stable sort
    // keeps names of equal value in their listed order.
    std::vector<engine::EnumMember> members = item.enum_members;
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.name);
    return names;
  }
  // Choices from the attribute apply to strings alone: countryCode offers CN, TW, US and DE, while
  // a number gets an empty list.
  if (&item == &engine::TypeOf<std::string>() && description) return description->selectItemValues;
  return {};
}

std::vector<MethodData> RemoteInvokingService::Describe() const {
  std::vector<MethodData> out;
  for (const auto& [type, method] : catalogue_) {
    // FindAttribute's result is used unchecked because OnStart catalogued only methods that have
    // the attribute. Its data may still be of another type, and then group, name and description
    // keep their defaults.
    const auto* attribute =
        engine::FindAttribute(method->attributes, kRemoteInvokingAttribute)->data.TryGet<RemoteInvokingAttribute>();
    MethodData data;
    if (attribute) {
      data.methodType = attribute->methodType();
      data.showName = attribute->name;
      data.description = attribute->description;
    }
    data.classFullName = TypeFullName(*type);
    data.methodName = method->name;
    for (const auto& param : method->params) {
      const ParamsDescriptionAttribute* description = DescriptionOf(param);
      ParamsData p;
      if (description) p.descriptionName = description->paramsDescriptionName;
      p.paraName = param.name;
      p.paraTypeFullName = TypeFullName(param.type());
      // A default that fails is logged and left out, so one parameter cannot keep the rest of the
      // catalogue from the console.
      try {
        p.defaultValueStr = GetDefaultValueString(*type, param.type(), description);
      } catch (const std::exception& e) {
        engine::Debug::LogError(data.classFullName + "." + data.methodName + "\n" + engine::ExceptionText(e));
      }
      p.selectItemValues = GetTypeSelectItemValues(param.type(), description);
      data.paramsDatas.push_back(std::move(p));
    }
    out.push_back(std::move(data));
  }
  return out;
}

void RemoteInvokingService::OnPlayerLogin(const peernet::PlayerPtr& player) {
  if (!netManager_ || !player) return;
  MethodData2Client msg;
  for (auto& data : Describe()) {
    msg.data = std::move(data);
    netManager_->Send(player->session(), msg);
  }
}

// The first entry with both names wins, so overloads of one name cannot be told apart. The
// function's own return value is dropped; the console learns only whether the call worked.
UseMethod2Client RemoteInvokingService::Invoke(const UseMethod2Server& call) const {
  UseMethod2Client answer;
  const Entry* found = nullptr;
  for (const auto& entry : catalogue_) {
    if (TypeFullName(*entry.type) == call.classFullName && entry.method->name == call.methodName) {
      found = &entry;
      break;
    }
  }
  if (!found) {
    answer.code = -2;
    return answer;
  }
  try {
    // Every argument converts before the function runs: a bad one leaves no side effect behind.
    std::vector<engine::Value> args;
    // Arguments are found by parameter name, so their order does not matter and unknown names are
    // ignored. SetServerTestMode called with isTestMode alone stops at "missing argument:
    // testNetAreaURL", answers -1 and stores nothing.
    for (const auto& param : found->method->params) {
      auto it = call.paramNameValues.find(param.name);
      if (it == call.paramNameValues.end()) throw std::invalid_argument("missing argument: " + param.name);
      engine::Value v = peernet::JsonReflectUtils::FromJson(param.type(), it->second);
      if (v.Empty())
        throw std::invalid_argument("argument " + param.name + " is not a JSON " + TypeFullName(param.type()));
      args.push_back(std::move(v));
    }
    found->method->Invoke(nullptr, args);
  } catch (const std::exception& e) {
    // Conversion errors and exceptions from the function itself both end here; what the function
    // did before throwing is not undone.
    const std::string text = engine::ExceptionText(e);
    engine::Debug::LogError(text);
    answer.code = -1;
    answer.error = text;
  }
  return answer;
}

void RemoteInvokingService::OnRemoteInvokingEvent(const peernet::NetMessageData& data) {
  auto call = data.GetMessage<UseMethod2Server>();
  // A message that does not unpack gets no answer, not even an error code.
  if (!call || !netManager_) return;
  netManager_->Send(data.session, Invoke(*call));
}

void SetServerTestMode(bool isTestMode, const std::string& testNetAreaURL) {
  engine::PlayerPrefs::SetInt("GamePrepareFlow_UseTestMode", isTestMode ? 1 : 0);
  // An empty address keeps the one stored earlier, so the mode can be switched without entering it
  // again.
  if (!testNetAreaURL.empty()) engine::PlayerPrefs::SetString("GamePrepareFlow_TestDownloadRegionURL", testNetAreaURL);
  engine::PlayerPrefs::Save();
}

void ConsolePanelFunction_Interaction::SetAppMode(std::string m_AppMode) {
  // Parsed first: an unknown name fails without replacing a readable stored mode.
  const core::AppMode mode = core::ParseAppMode(m_AppMode);
  engine::PlayerPrefs::SetString("AppMode", m_AppMode);
  engine::PlayerPrefs::Save();
  // A running application takes the mode at once; without one, only the stored preference changes.
  if (auto* app = core::ApplicationManager::Instance()) app->m_AppMode = mode;
}

void ConsolePanelFunction_Interaction::SetServerTestMode(bool isTestMode, std::string testNetAreaURL) {
  // The qualifier is needed: the bare name would find this member, which would then call itself
  // without end.
  diag::SetServerTestMode(isTestMode, testNetAreaURL);
}

void ConsolePanelFunction_Interaction::SetHotUpdateTestPath(std::string testPath) {
  engine::PlayerPrefs::SetString("SelectHotUpdateTestPath", testPath);
  engine::PlayerPrefs::Save();
}

// Serves as the default-value function of testPath, so the console shows the stored path; the key
// must stay the same as in the setter.
std::string ConsolePanelFunction_Interaction::GetNowHotUpdateTestPath() {
  return engine::PlayerPrefs::GetString("SelectHotUpdateTestPath", "");
}

void ConsolePanelFunction_Interaction::SetDeviceLoginCountryCode(std::string countryCode) {
  engine::PlayerPrefs::SetString("country_Code", countryCode);
  engine::PlayerPrefs::Save();
}

std::string ConsolePanelFunction_Interaction::GetCurrentCountryCode() {
  return engine::PlayerPrefs::GetString("country_Code", "");
}

void RemoteInvoking_SystemFunction::Log(std::string content, engine::LogType logType) {
  engine::Debug::Write(logType, content);
}

void RemoteInvoking_SystemFunction::ClearMemobank() {
  // Removes every preference, including the app mode, test mode, path and country code set above;
  // m_AppMode of a running application is not touched.
  engine::PlayerPrefs::DeleteAll();
  engine::PlayerPrefs::Save();
}

void RegisterRemoteInvoking() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<RemoteInvokingAttribute>();
  registry.Register<ParamsDescriptionAttribute>();
  registry.Register<engine::LogType>();
  auto classes = &RemoteInvokingService::CatalogueClasses();
  // The type registrations above do run again on a second call; only the functions below are
  // guarded.
  if (!classes->empty()) return;  // registered once per process
  using F = ConsolePanelFunction_Interaction;
  using PD = ParamsDescriptionAttribute;
  const auto frame = [](const char* name) {
    return engine::Value(RemoteInvokingAttribute{std::string(F::MethodType), name, {}});
  };
  // The parameter names listed here are the keys a call must use and the names ParamAttribute
  // refers to. The two getters carry no RemoteInvoking attribute, so they stay out of the
  // catalogue and are reached by name as default-value functions.
  registry.Register<F>()
      .StaticMethod("SetAppMode", &F::SetAppMode, {"m_AppMode"})
      .StaticMethod("SetServerTestMode", &F::SetServerTestMode, {"isTestMode", "testNetAreaURL"})
      .StaticMethod("SetHotUpdateTestPath", &F::SetHotUpdateTestPath, {"testPath"})
      .StaticMethod("SetDeviceLoginCountryCode", &F::SetDeviceLoginCountryCode, {"countryCode"})
      .StaticMethod("GetNowHotUpdateTestPath", &F::GetNowHotUpdateTestPath)
      .StaticMethod("GetCurrentCountryCode", &F::GetCurrentCountryCode)
      .MethodAttribute("SetAppMode", std::string(kRemoteInvokingAttribute), frame("设置程序运行模式"))
      .ParamAttribute("SetAppMode", "m_AppMode", std::string(kParamsDescriptionAttribute),
                      engine::Value(PD{"m_AppMode", "", "", {" Developing", "QA", "Release"}}))
      .MethodAttribute("SetServerTestMode", std::string(kRemoteInvokingAttribute), frame("大区测试模式开关"))
      .ParamAttribute("SetServerTestMode", "testNetAreaURL", std::string(kParamsDescriptionAttribute),
                      engine::Value(PD{"testNetAreaURL", "测试大区地址", "", {}}))
      .MethodAttribute("SetHotUpdateTestPath", std::string(kRemoteInvokingAttribute), frame("设置热更新测试地址"))
      .ParamAttribute("SetHotUpdateTestPath", "testPath", std::string(kParamsDescriptionAttribute),
                      engine::Value(PD{"testPath", "热更新地址", "GetNowHotUpdateTestPath", {}}))
      .MethodAttribute("SetDeviceLoginCountryCode", std::string(kRemoteInvokingAttribute),
                       frame("设置登录地区Country Code(IOS-3166)"))
      .ParamAttribute("SetDeviceLoginCountryCode", "countryCode", std::string(kParamsDescriptionAttribute),
                      engine::Value(PD{"countryCode", "国家码", "GetCurrentCountryCode", {"CN", "TW", "US", "DE"}}));
  using SF = RemoteInvoking_SystemFunction;
  registry.Register<SF>()
      .StaticMethod("Log", &SF::Log, {"content", "logType"})
      .StaticMethod("ClearMemobank", &SF::ClearMemobank)
      .MethodAttribute("Log", std::string(kRemoteInvokingAttribute),
                       engine::Value(RemoteInvokingAttribute{"System", "Log", "Print a Log"}))
      .ParamAttribute("Log", "content", std::string(kParamsDescriptionAttribute),
                      engine::Value(PD{"content", "Log content", "", {}}))
      .MethodAttribute("ClearMemobank", std::string(kRemoteInvokingAttribute),
                       engine::Value(RemoteInvokingAttribute{"System", "Clear Memobank", "Delete All Memobank"}));
  // Filled last, because a non-empty list marks the work as done; the order puts the "Frame"
  // functions before the "System" ones.
  classes->push_back(&engine::TypeOf<F>());
  classes->push_back(&engine::TypeOf<SF>());
}

}  // namespace diag

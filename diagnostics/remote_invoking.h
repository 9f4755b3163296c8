#pragma once
// Remote invocation: static functions registered with the type registry under a "RemoteInvoking"
// method attribute (group, display name, description) and "ParamsDescription" parameter attributes
// (display name, default-value function, choices). RemoteInvokingService sends a logging-in console one
// MethodData2Client per function and runs UseMethod2Server calls: every argument is converted from its
// JSON text to the parameter's type before anything runs, and one that does not convert fails the call
// (code -1) whatever its type; -2 for a function that is not catalogued.

#include <string>
#include <vector>

#include "diagnostics/console_messages.h"
#include "diagnostics/custom_service_base.h"
#include "engine/reflect/type_info.h"

namespace diag {

struct RemoteInvokingAttribute {
  static constexpr std::string_view MethodType_Custom = "Custom";
  static constexpr std::string_view MethodType_System = "System";
  std::string m_methodType;
  std::string name;
  std::string description;
  std::string methodType() const { return m_methodType.empty() ? std::string(MethodType_Custom) : m_methodType; }
};
BOOST_DESCRIBE_STRUCT(RemoteInvokingAttribute, (), (m_methodType, name, description))

struct ParamsDescriptionAttribute {
  std::string paramName;
  std::string paramsDescriptionName;
  std::string getDefaultValueMethodName;
  std::vector<std::string> selectItemValues;
};
BOOST_DESCRIBE_STRUCT(ParamsDescriptionAttribute, (), (paramName, paramsDescriptionName, getDefaultValueMethodName,
                                                       selectItemValues))

inline constexpr std::string_view kRemoteInvokingAttribute = "RemoteInvoking";
inline constexpr std::string_view kParamsDescriptionAttribute = "ParamsDescription";

class RemoteInvokingService : public CustomServiceBase {
 public:
  struct Entry {
    const engine::TypeInfo* type = nullptr;
    const engine::MethodInfo* method = nullptr;
  };

  // The classes searched for marked functions, in catalogue order (filled at registration).
  static std::vector<const engine::TypeInfo*>& CatalogueClasses();

  std::string FunctionName() const override { return "RemoteInvoking"; }
  void OnStart() override;
  void OnStop() override;
  void OnFunctionOpen() override {}
  void OnFunctionClose() override {}
  void OnPlayerLogin(const peernet::PlayerPtr& player) override;
  void OnRemoteInvokingEvent(const peernet::NetMessageData& data);

  const std::vector<Entry>& Catalogue() const { return catalogue_; }
  // The descriptions a console gets (computed now: defaults show current values).
  std::vector<MethodData> Describe() const;
  // Runs one call and gives its answer.
  UseMethod2Client Invoke(const UseMethod2Server& call) const;

  // ECMA-335 style full name of a type: "System.String", "diag.ConsolePanelFunction_Interaction".
  static std::string TypeFullName(const engine::TypeInfo& type);
  static std::string GetDefaultValueString(const engine::TypeInfo& classType, const engine::TypeInfo& parameterType,
                                           const ParamsDescriptionAttribute* description);
  static std::vector<std::string> GetTypeSelectItemValues(const engine::TypeInfo& type,
                                                          const ParamsDescriptionAttribute* description);

 private:
  std::vector<Entry> catalogue_;
  bool registered_ = false;
};
BOOST_DESCRIBE_STRUCT(RemoteInvokingService, (CustomServiceBase), ())

// The framework's developer functions ("Frame").
class ConsolePanelFunction_Interaction {
 public:
  static constexpr std::string_view MethodType = "Frame";
  static void SetAppMode(std::string m_AppMode);
  static void SetServerTestMode(bool isTestMode, std::string testNetAreaURL);
  static void SetHotUpdateTestPath(std::string testPath);
  static std::string GetNowHotUpdateTestPath();
  static void SetDeviceLoginCountryCode(std::string countryCode);
  static std::string GetCurrentCountryCode();
};
BOOST_DESCRIBE_STRUCT(ConsolePanelFunction_Interaction, (), ())

class RemoteInvoking_SystemFunction {
 public:
  static void Log(std::string content, engine::LogType logType);
  static void ClearMemobank();
};
BOOST_DESCRIBE_STRUCT(RemoteInvoking_SystemFunction, (), ())

// The prepare flow's server test mode: "GamePrepareFlow_UseTestMode" 1/0 and, when the address is not
// empty, "GamePrepareFlow_TestDownloadRegionURL".
void SetServerTestMode(bool isTestMode, const std::string& testNetAreaURL);

// Registers the service, the two function classes and their attributes.
void RegisterRemoteInvoking();

}  // namespace diag

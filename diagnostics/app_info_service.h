#pragma once
// AppInfoService: the console's "AppInfo" function, a process-wide tree of named values (group, label,
// key) with a type tag and the value as JSON text. A value added or changed reaches every logged-in
// console at once; a console that logs in gets all of them in order of first addition. The switch is
// reported but changes nothing. AppInfoCollecter fills "System Info" and "Engine Info" when the console
// starts; GameInfoCollecter adds the application's own values under "Custom Info".
//
// The registry is for the main thread (an index beside the ordered list keeps each add O(log n)).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "diagnostics/console_messages.h"
#include "diagnostics/custom_service_base.h"

namespace diag {

// The engine's non-power-of-two texture support.
enum class NPOTSupport : std::int32_t { None = 0, Restricted = 1, Full = 2 };
inline constexpr std::string_view kNpotTypeName = "engine.NPOTSupport";

// A value of the registry; none stands for a value the device did not report.
using InfoValue = std::optional<std::variant<std::string, std::int32_t, bool, NPOTSupport>>;

class AppInfoService : public CustomServiceBase {
 public:
  static void AddInfoValue(const std::string& typeName, const std::string& label, const std::string& key,
                           const InfoValue& value, const std::string& description = {});
  static const ShowInfoData* GetShowInfoData(const std::string& typeName, const std::string& label,
                                             const std::string& key);
  static std::vector<ShowInfoData> InfoDatas();
  static void Send2Client(const peernet::PlayerPtr& player, const ShowInfoData& data);
  static void Send2AllPlayer(const ShowInfoData& data);
  // Empties the registry. Tests.
  static void ResetForTests();

  // The type name and JSON text of a value.
  static std::string TypeNameOf(const InfoValue& value);
  static std::string JsonOf(const InfoValue& value);

  std::string FunctionName() const override { return "AppInfo"; }
  void OnStart() override {}
  void OnFunctionOpen() override {}
  void OnFunctionClose() override {}
  void OnPlayerLogin(const peernet::PlayerPtr& player) override;
};
BOOST_DESCRIBE_STRUCT(AppInfoService, (CustomServiceBase), ())

class AppInfoCollecter : public peernet::ServiceBase {
 public:
  static constexpr std::string_view TypeName_SystemInfo = "System Info";
  static constexpr std::string_view TypeName_EngineInfo = "Engine Info";
  static constexpr std::string_view TypeName_CustomInfo = "Custom Info";
  static constexpr std::string_view INFO_Label_APP = "App";
  static constexpr std::string_view INFO_Key_Version = "EngineRemoteConsole Version";
  static constexpr std::string_view INFO_Key_MinClientVersion = "EngineRemoteConsole Client Version Required";

  static void AddSystemInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                 const std::string& description = {});
  static void AddEngineInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                 const std::string& description = {});
  static void AddCustomInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                 const std::string& description = {});

  void OnStart() override;
};
BOOST_DESCRIBE_STRUCT(AppInfoCollecter, (peernet::ServiceBase), ())

class GameInfoCollecter {
 public:
  static constexpr std::string_view Label_Player = "Player";
  static constexpr std::string_view Label_NetworkState = "NetworkState";
  static constexpr std::string_view Label_App = "App";
  static void AddPlayerInfoValue(const std::string& key, const InfoValue& value, const std::string& description = {});
  static void AddNetworkStateInfoValue(const std::string& key, const InfoValue& value,
                                       const std::string& description = {});
  static void AddAppInfoValue(const std::string& key, const InfoValue& value, const std::string& description = {});
  static void AddCustomInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                 const std::string& description = {});
};

}  // namespace diag

#pragma once
// The server table "SelectNetworkData" (one row a game server) and the select-server service's vocabulary.
//
// Row key = server key. Columns: "serverIP", "description", "port" (int), and the '|'-separated text arrays
// "androidVersion", "iosVersion", "channel", "standaloneVersion". A cell that cannot be read is logged and
// left empty; the row is kept.

#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_generate.h"
#include "core/data/data_table.h"

namespace online {

struct GetServerDefine {
  static constexpr std::string_view ClientVersion = "ClientVersion";
  static constexpr std::string_view ClientPlatform = "ClientPlatform";
  static constexpr std::string_view Group = "Group";
  static constexpr std::string_view SelectNetworkData = "SelectNetworkData";
  static constexpr std::string_view ListenContext_clearCache = "/clearCache";  // never sent by this client
  static constexpr std::string_view ListenContext_getAllServers = "/getAllServers";
  static constexpr std::string_view ListenContext_getServer = "/getServer";
};

class SelectNetworkData : public core::DataGenerateBase {
 public:
  std::string m_key;
  std::string m_serverIP;
  std::string m_description;
  int m_port = 0;
  std::vector<std::string> m_androidVersion;
  std::vector<std::string> m_iosVersion;
  std::vector<std::string> m_channel;
  std::vector<std::string> m_standaloneVersion;

  // Throws "SelectNetworkDataGenerate LoadData Exception Not Fond key ->" + key + "<-" for an unknown key.
  void LoadData(const std::string& key) override;
  void LoadData(const core::DataTable& table, const std::string& key) override;
};

// The engine's platform codes as the select-server client receives them, and which version column each reads.
enum class VersionColumn { None, Standalone, Ios, Android };
VersionColumn VersionColumnOf(int platformCode);
std::string PlatformCodeName(int platformCode);
inline constexpr int kPlatformAndroid = 11;

// The rows, in table order, whose "channel" lists `channel` and whose version column for the platform lists
// `version`.
std::vector<SelectNetworkData> FilterServers(const std::vector<SelectNetworkData>& rows, const std::string& version,
                                             int platformCode, const std::string& channel);

}  // namespace online

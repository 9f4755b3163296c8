/*
 * Turns table rows into server records and picks the records that fit a client. LoadData fills one
 * record column by column. FilterServers then maps the platform code to a version column through
 * VersionColumnOf and keeps the records whose lists hold both the channel and the version.
 */
#include "online/select_network_data.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "engine/base/log.h"

namespace online {

void SelectNetworkData::LoadData(const std::string& key) {
  LoadData(*core::DataManager::GetData("SelectNetworkData"), key);
}

void SelectNetworkData::LoadData(const core::DataTable& table, const std::string& key) {
  const core::SingleData* row = table.GetLineFromKey(key);
  // Thrown before any member is written, so an unknown key leaves the object as it was.
  if (row == nullptr) throw engine::Exception("SelectNetworkDataGenerate LoadData Exception Not Fond key ->" + key + "<-");
  m_key = key;
  // Each column gets its own try block, so one bad cell does not stop the columns after it from
  // being read.
  auto read = [&](auto&& get) {
    try {
      get();
    } catch (const std::exception& e) {
      engine::Debug::LogError(engine::ExceptionText(e));
    }
  };
  read([&] { m_serverIP = row->GetString("serverIP").value_or(""); });
  read([&] { m_description = row->GetString("description").value_or(""); });
  read([&] { m_port = row->GetInt("port"); });
  read([&] { m_androidVersion = row->GetStringArray("androidVersion"); });
  read([&] { m_iosVersion = row->GetStringArray("iosVersion"); });
  read([&] { m_channel = row->GetStringArray("channel"); });
  read([&] { m_standaloneVersion = row->GetStringArray("standaloneVersion"); });
}

// Editor codes count as standalone too. A code outside the list gives None, for which
// FilterServers keeps nothing.
VersionColumn VersionColumnOf(int code) {
  switch (code) {
    case 0: case 1: case 2: case 7: case 13: case 16: case 18: case 19: case 20: return VersionColumn::Standalone;
    case 8: return VersionColumn::Ios;
    case kPlatformAndroid: return VersionColumn::Android;
    default: return VersionColumn::None;
  }
}

std::string PlatformCodeName(int code) {
  switch (code) {
    case 0: return "OSXEditor";
    case 1: return "OSXPlayer";
    case 2: return "WindowsPlayer";
    case 7: return "WindowsEditor";
    case 8: return "IPhonePlayer";
    case 11: return "Android";
    case 13: return "LinuxPlayer";
    case 16: return "LinuxEditor";
    case 18: return "WSAPlayerX86";
    case 19: return "WSAPlayerX64";
    case 20: return "WSAPlayerARM";
    // An unlisted code is shown as its number, so 5 gives "5" and a log line still tells which
    // code came in.
    default: return std::to_string(code);
  }
}

namespace {
bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
}  // namespace

std::vector<SelectNetworkData> FilterServers(const std::vector<SelectNetworkData>& rows, const std::string& version,
                                             int platformCode, const std::string& channel) {
  std::vector<SelectNetworkData> kept;
  const VersionColumn column = VersionColumnOf(platformCode);
  for (const SelectNetworkData& row : rows) {
    const std::vector<std::string>* versions = nullptr;
    switch (column) {
      case VersionColumn::Standalone: versions = &row.m_standaloneVersion; break;
      case VersionColumn::Ios: versions = &row.m_iosVersion; break;
      case VersionColumn::Android: versions = &row.m_androidVersion; break;
      case VersionColumn::None: break;
    }
    // Matching is on whole strings: for code 11 and version "1.2", a row whose androidVersion
    // lists only "1.2.0" is left out. An empty channel or version list matches nothing, so it does
    // not act as a wildcard.
    if (versions != nullptr && Has(row.m_channel, channel) && Has(*versions, version)) kept.push_back(row);
  }
  return kept;
}

}  // namespace online

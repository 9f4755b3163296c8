/*
 * Adds, replaces and removes entries in the static map of watched values.
 */
#include "diagnostics/game_data_monitor.h"

#include "engine/base/log.h"
#include "engine/reflect/type_info.h"

namespace diag {

void GameDataMonitor::PushData(const std::string& key, engine::Value obj, const std::string& description) {
  // GameMonitorData has no default constructor, so operator[] would not compile here.
  s_GameData.insert_or_assign(key, GameMonitorData(key, description, std::move(obj)));
}

void GameDataMonitor::RemoveData(const std::string& dataKey) {
  if (s_GameData.erase(dataKey) == 0) engine::Debug::LogError("RemoveData dataKey dont exist ! ->" + dataKey + "<-");
}

}  // namespace diag

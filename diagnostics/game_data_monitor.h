#pragma once
// GameDataMonitor: a process-wide registry of live game data that developers watch. Any part of the game
// puts a value under a key with a short description; diagnostics tools read the whole map.
//
// Values are held as given: a caller that wants the monitor to see later changes pushes a shared_ptr.
// Main thread only.

#include <map>
#include <string>

#include "engine/reflect/value.h"

namespace diag {

class GameDataMonitor {
 public:
  struct GameMonitorData {
    GameMonitorData(std::string key, std::string description, engine::Value showValue)
        : key(std::move(key)), description(std::move(description)), showValue(std::move(showValue)) {}
    std::string key;
    std::string description;
    engine::Value showValue;
  };
  using Map = std::map<std::string, GameMonitorData, std::less<>>;

  static Map& GameData() { return s_GameData; }
  static void SetGameData(Map data) { s_GameData = std::move(data); }

  // Stores (or replaces) the entry of `key`.
  static void PushData(const std::string& key, engine::Value obj, const std::string& description);
  // Removes the entry of `dataKey`; a key that is not there is logged as an error.
  static void RemoveData(const std::string& dataKey);

 private:
  static inline Map s_GameData;
};

}  // namespace diag

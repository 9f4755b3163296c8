#pragma once
// ConfigManager: read-only settings shipped as packaged JSON texts, one per config name, each a set of named
// typed values in the record text form. A config is loaded at first use, shared by every caller and kept
// until CleanCache; a map a caller still holds stays valid after it.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/data/record_text.h"
#include "core/data/data_table.h"
#include "core/data/single_field.h"

namespace core {

class ConfigManager {
 public:
  static constexpr std::string_view c_directoryName = "Config";
  static constexpr std::string_view c_expandName = "json";

  static bool GetIsExistConfig(std::string_view configName);
  // The cached config, or the config loaded, parsed and cached now. An empty text throws
  // "ConfigManager GetData not find " + name; a missing text or one that is no JSON object gives an empty
  // config (cached); a member that is not a typed value throws and nothing is cached.
  static std::shared_ptr<const FieldMap> GetData(const std::string& configName);
  // Throws when the config has no such key.
  static SingleField GetData(const std::string& configName, const std::string& key);
  // Gives back one text reference per cached config and empties the cache.
  static void CleanCache();

 private:
  struct Entry {
    std::shared_ptr<const FieldMap> config;
    bool holdsText = false;  // a missing text took no reference, so none is given back
  };
  static std::map<std::string, Entry, std::less<>>& Cache();
};

// Declared by the format and used by nothing yet.
struct ConfigTable {
  std::map<std::string, SingleData, std::less<>> rows;
};

}  // namespace core

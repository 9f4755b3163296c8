#pragma once
// HotUpdateRecord: the record "HotUpdateRecord" as the resource layer reads it: per downloaded bundle name the
// text of its content hash, and under "UseHotUpdate" whether the download folder holds a complete set.
//
// The path rules ask it on every lookup, so a bundle's location changes as soon as the record has its key. The
// registration of the resource layer installs the core's record store (RecordManager, record
// "HotUpdateRecord") with Install; without it an in-memory record serves, which tests fill with Set.

#include <functional>
#include <string>
#include <string_view>

namespace res {

class HotUpdateRecord {
 public:
  static constexpr std::string_view c_RecordName = "HotUpdateRecord";
  static constexpr std::string_view c_UseHotUpdateKey = "UseHotUpdate";

  struct Backing {
    std::function<std::string(std::string_view key, std::string_view defaultValue)> getString;
    std::function<bool(std::string_view key, bool defaultValue)> getBool;
  };
  // Empty functions go back to the in-memory record.
  static void Install(Backing backing);

  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static bool GetBool(std::string_view key, bool defaultValue);

  // The in-memory record.
  static void Set(std::string_view key, std::string value);
  static void SetBool(std::string_view key, bool value);
  static void Clear();
};

}  // namespace res

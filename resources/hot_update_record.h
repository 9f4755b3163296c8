#pragma once
// HotUpdateRecord: the record "HotUpdateRecord" as the resource layer reads it: per downloaded bundle name the
// text of its content hash, and under "UseHotUpdate" whether the download folder holds a complete set.
//
// The path rules ask it on every lookup, so a bundle's location changes as soon as the record has its key. The
// registration of the resource layer installs the core's record store (RecordManager, record
// "HotUpdateRecord") with Install; without it an in-memory record serves, which tests fill with Set.
//
// The hot update writes with Save: every key of one update in a single write, so the record never names half
// of a downloaded set. A save that fails throws and leaves the record as it was.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace res {

class HotUpdateRecord {
 public:
  static constexpr std::string_view c_RecordName = "HotUpdateRecord";
  static constexpr std::string_view c_UseHotUpdateKey = "UseHotUpdate";

  // Keys to write together.
  struct Changes {
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, bool>> bools;
  };

  struct Backing {
    std::function<std::string(std::string_view key, std::string_view defaultValue)> getString;
    std::function<bool(std::string_view key, bool defaultValue)> getBool;
    std::function<void(const Changes& changes)> save;  // all or nothing; throws when not stored
    std::function<void()> clean;                       // empties the record; throws when not stored
  };
  // Empty functions go back to the in-memory record.
  static void Install(Backing backing);

  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static bool GetBool(std::string_view key, bool defaultValue);
  // Writes every change at once through the installed store (the in-memory record without one).
  static void Save(const Changes& changes);
  // Empties the record: every bundle is read from the package again.
  static void CleanRecord();

  // The in-memory record.
  static void Set(std::string_view key, std::string value);
  static void SetBool(std::string_view key, bool value);
  static void Clear();
};

}  // namespace res

#pragma once
// RecordManager: the small persistent state of the application, one record file per name in
// "<persistent data path>/Record/<name>.json", read once and cached, rewritten whole on every save.
//
// Saves go through the file seam's atomic replace (temporary file, then rename), so a crash or a full disk
// leaves the old record or the new one, never a truncated file; a failed save throws. A record file that
// cannot be read or holds no JSON object is renamed aside ("<name>.json.unreadable", numbered when taken)
// and logged, and the record starts empty: the next save then cannot destroy what was there.
//
// Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/data/record_table.h"

namespace core {

class RecordManager {
 public:
  static constexpr std::string_view c_directoryName = "Record";
  static constexpr std::string_view c_expandName = "json";

  // The cached table, or the record read now and cached. A member that is not a typed value throws; nothing
  // is cached then and the file is left as it is.
  static std::shared_ptr<RecordTable> GetData(const std::string& recordName);
  // Writes the table to the record's file; throws when the file could not be written (it is then unchanged).
  static void SaveData(const std::string& recordName, const RecordTable& table);

  template <class T>
  static void SaveRecord(const std::string& recordName, const std::string& key, const T& value) {
    auto table = GetData(recordName);
    table->SetRecord(key, value);
    SaveData(recordName, *table);
  }

  static std::string GetStringRecord(const std::string& recordName, const std::string& key,
                                     const std::string& defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }
  static int GetIntRecord(const std::string& recordName, const std::string& key, int defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }
  static bool GetBoolRecord(const std::string& recordName, const std::string& key, bool defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }
  static float GetFloatRecord(const std::string& recordName, const std::string& key, float defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }
  static engine::Vector2 GetVector2Record(const std::string& recordName, const std::string& key,
                                          const engine::Vector2& defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }
  static engine::Vector3 GetVector3Record(const std::string& recordName, const std::string& key,
                                          const engine::Vector3& defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }
  static engine::Color GetColorRecord(const std::string& recordName, const std::string& key,
                                      const engine::Color& defaultValue) {
    return GetData(recordName)->GetRecord(key, defaultValue);
  }

  // Empties the record and saves it: the file then holds an empty JSON object.
  static void CleanRecord(const std::string& recordName);
  // Deletes every file and folder inside the record folder (the folder stays), then empties the cache.
  // Throws, with the cache untouched, when the folder does not exist.
  static void CleanAllRecord();
  // Forgets the loaded records; the files stay.
  static void CleanCache();

  static std::filesystem::path RecordFolder();
  static std::filesystem::path RecordPath(std::string_view recordName);

 private:
  static std::map<std::string, std::shared_ptr<RecordTable>, std::less<>>& Cache();
};

}  // namespace core

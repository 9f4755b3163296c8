#pragma once
// PlayerPrefs: the small key store that survives restarts (switches, counters, last choices).
//
// Values live in memory and reach the disk on Save, which writes only when something changed and
// replaces the file atomically (temporary file + rename), so a crash leaves either the old or the new
// file, never half of one. Each key holds one type; reading it as another type gives the fallback.
//
// File: <PersistentDataPath>/PlayerPrefs.json, an object key -> {"t": "s"|"i"|"f", "v": value}.
// A file that cannot be read is logged as an error and kept aside as "PlayerPrefs.json.corrupt-<n>",
// so a later Save never overwrites data we could not read.
//
// Thread safe: log handlers on worker threads read it. No lock is held while logging.

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  static bool HasKey(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store when it changed since the last load or save. False, with an error logged, when
  // the file could not be written; the in-memory values stay and a later Save tries again.
  static bool Save();
  // Drops the in-memory copy, unsaved changes included; the next access reads the file again.
  static void Reload();
  static std::string FilePath();  // <PersistentDataPath>/PlayerPrefs.json
};

}  // namespace engine

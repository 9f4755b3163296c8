#pragma once
// IniConfigTool: key=value lines (an ini-like settings file without sections) in a map, with typed getters.
//
// Lines are cut at the first "=", key and value taken as they are (no trimming). Lines that carry no
// setting (empty, starting with "#", or without "=") are kept under generated keys "#" + n, n counting
// from 0 within one read, so their text is not lost; when such a key is already taken (a second read
// with ReInit), the next free number is used. A key read twice logs "已包含key:" + key and the first
// value stays. Files are read as UTF-8; "\r\n", "\n" and "\r" all end a line.
//
// There is no operation that writes the file: Set changes the map only.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/reflect/ordered_map.h"

namespace core {

class IniConfigTool {
 public:
  IniConfigTool() = default;
  // A missing file (or an empty path) gives an empty map without a message.
  explicit IniConfigTool(const std::string& filePath);

  // Parses further text into the map: cut at "\r\n" (a lone "\n" does not end a line), empty pieces
  // dropped, the "#" counter starting again at 0.
  void ReInit(std::string_view content);

  // The stored text, or empty when the key is absent.
  std::optional<std::string> Get(const std::string& key) const;
  void Set(const std::string& key, std::string value);

  // The stored text converted; the default when the text is absent or empty; a failed conversion logs
  // an error and gives the default. bool takes "True"/"False" in any letter case with white space around;
  // int is a decimal 32-bit integer; float uses "." whatever the locale.
  bool GetBool(const std::string& key, bool defaultValue) const { return GetValue<bool>(key, defaultValue); }
  int GetInt(const std::string& key, int defaultValue) const { return GetValue<int>(key, defaultValue); }
  std::string GetString(const std::string& key, std::string defaultValue) const {
    return GetValue<std::string>(key, std::move(defaultValue));
  }
  template <class T>
  T GetValue(const std::string& key, T defaultValue) const;

  const engine::OrderedMap<std::string, std::string>& Data() const { return configData; }

 private:
  // One line with the running counter of generated keys.
  void ParseLine(std::string_view line, int& counter);
  void StoreUnnamed(std::string_view line, int& counter);
  static bool Convert(std::string_view text, bool*);
  static int Convert(std::string_view text, int*);
  static float Convert(std::string_view text, float*);
  static void LogConversionError(const std::string& key, const std::string& text, std::string_view type,
                                 const std::exception& e);

  engine::OrderedMap<std::string, std::string> configData;
};

template <class T>
T IniConfigTool::GetValue(const std::string& key, T defaultValue) const {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                    std::is_same_v<T, std::string>,
                "IniConfigTool::GetValue: bool, int, float or std::string");
  auto it = configData.find(key);
  if (it == configData.end() || it->second.empty()) return defaultValue;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->second;
  } else {
    try {
      return Convert(it->second, static_cast<T*>(nullptr));
    } catch (const std::exception& e) {
      LogConversionError(key, it->second, std::is_same_v<T, bool> ? "bool" : std::is_same_v<T, int> ? "int" : "float", e);
      return defaultValue;
    }
  }
}

}  // namespace core

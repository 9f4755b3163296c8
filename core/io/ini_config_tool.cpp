/*
 * Fills a map of settings from a file or from a string and converts stored text for the typed
 * getters. The constructor and ReInit each cut their text into lines by their own rules and pass
 * them to ParseLine, which stores a setting or hands the line to StoreUnnamed. One counter per
 * read travels by reference through these calls and numbers the lines that hold no setting.
 */
#include "core/io/ini_config_tool.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/data/parse_tool.h"
#include "engine/base/log.h"

namespace core {

IniConfigTool::IniConfigTool(const std::string& filePath) {
  if (filePath.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec)) return;
  std::ifstream in(filePath, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte-order mark
  int counter = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    ParseLine(std::string_view(text).substr(start, end - start), counter);
    // Steps over the "\n" of a "\r\n" pair, which would otherwise be stored as an extra empty
    // line. In "a=1\r\nb=2" end moves from 3 to 4 and the next line starts at 5.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

void IniConfigTool::ReInit(std::string_view content) {
  int counter = 0;
  std::size_t start = 0;
  while (start <= content.size()) {
    std::size_t end = content.find("\r\n", start);
    if (end == std::string_view::npos) end = content.size();
    if (end > start) ParseLine(content.substr(start, end - start), counter);
    start = end + 2;
  }
}

void IniConfigTool::StoreUnnamed(std::string_view line, int& counter) {
  // ParseLine never takes a key starting with "#" from a line, so only earlier reads or Set can
  // occupy one. With "#0" and "#1" taken, a new read goes on to "#2".
  std::string key = "#" + std::to_string(counter++);
  while (configData.contains(key)) key = "#" + std::to_string(counter++);
  configData.insert_or_assign(key, std::string(line));
}

void IniConfigTool::ParseLine(std::string_view line, int& counter) {
  try {
    if (line.empty() || line.front() == '#') {
      StoreUnnamed(line, counter);
      return;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      StoreUnnamed(line, counter);
      return;
    }
    // Only the first "=" cuts: "a=b=c" gives key "a" and value "b=c", and "=x" gives an empty key.
    std::string key(line.substr(0, eq));
    if (configData.contains(key)) {
      engine::Debug::LogError("已包含key:" + key);
      return;
    }
    configData.insert_or_assign(key, std::string(line.substr(eq + 1)));
  } catch (const std::exception& e) {
    engine::Debug::LogError("IniConfigTool cannot parse the line ->" + std::string(line) + "<-\n" +
                            engine::ExceptionText(e));
  }
}

std::optional<std::string> IniConfigTool::Get(const std::string& key) const {
  auto it = configData.find(key);
  if (it == configData.end()) return std::nullopt;
  return it->second;
}

void IniConfigTool::Set(const std::string& key, std::string value) { configData.insert_or_assign(key, std::move(value)); }

// The pointer is never read; its type picks the overload for GetValue, which catches what the
// parser throws.
bool IniConfigTool::Convert(std::string_view text, bool*) { return ParseTool::GetBool(text); }
int IniConfigTool::Convert(std::string_view text, int*) { return ParseTool::GetInt(text); }
float IniConfigTool::Convert(std::string_view text, float*) { return ParseTool::GetFloat(text); }

void IniConfigTool::LogConversionError(const std::string& key, const std::string& text, std::string_view type,
                                       const std::exception& e) {
  engine::Debug::LogError("IniConfigTool cannot convert key:" + key + " value:" + text + " to " + std::string(type) +
                          "\n" + engine::ExceptionText(e));
}

}  // namespace core

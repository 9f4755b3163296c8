// Settings text from outside: parsing and the typed getters answer with a value or the default (with a
// log line), never crash, hang or read out of bounds.
#include "core/io/ini_config_tool.h"
#include "engine/base/log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::Debug::SetEnabled(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  core::IniConfigTool ini;
  ini.ReInit(text);
  ini.ReInit(text);  // a second read reuses the numbered keys
  for (const auto& [key, value] : ini.Data()) {
    (void)ini.GetInt(key, 0);
    (void)ini.GetBool(key, false);
    (void)ini.GetValue<float>(key, 0.0f);
    (void)ini.GetString(key, "");
  }
  return 0;
}

#pragma once
// URLManager: the configured URLs, read from the config "URLConfig" and looked up by key ("SelectServerURL",
// "LogUpLoadURL", "ReplayFileUpLoadURL", "PersistentFileUpLoadURL", "HTTPTimeURL"). A missing config is
// looked for again at the next lookup.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/record_text.h"

namespace core {

class URLManager {
 public:
  static constexpr std::string_view s_configName = "URLConfig";

  static void Init();
  // The URL under `urlKey`; empty when there is no config or no such key.
  static std::optional<std::string> GetURL(const std::string& urlKey);

  static void ResetForTests() { s_URLTable.reset(); }

 private:
  static inline std::shared_ptr<const FieldMap> s_URLTable;
};

// A URL as the log may show it: without its query and fragment (which may carry tokens) and without the
// user and password of its authority.
std::string UrlForLog(std::string_view url);

}  // namespace core

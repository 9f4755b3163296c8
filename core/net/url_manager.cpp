#include "core/net/url_manager.h"

#include "core/data/config_manager.h"

namespace core {

void URLManager::Init() {
  if (s_URLTable) return;
  const std::string name(s_configName);
  if (ConfigManager::GetIsExistConfig(name)) s_URLTable = ConfigManager::GetData(name);
}

std::optional<std::string> URLManager::GetURL(const std::string& urlKey) {
  Init();
  if (!s_URLTable) return std::nullopt;
  auto it = s_URLTable->find(urlKey);
  if (it == s_URLTable->end()) return std::nullopt;
  return it->second.m_content;
}

std::string UrlForLog(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string out(url);
  // "scheme://user:password@host/..." loses "user:password@".
  if (auto scheme = out.find("://"); scheme != std::string::npos) {
    const std::size_t start = scheme + 3;
    const std::size_t end = out.find('/', start);
    const std::size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
  }
  return out;
}

}  // namespace core

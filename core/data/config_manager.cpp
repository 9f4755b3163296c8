/*
 * Loads named settings texts, parses them into field maps and keeps the maps in one process-wide
 * cache. The whole-config GetData fills the cache, the keyed one reads through it, and CleanCache
 * empties it. Each entry remembers whether its load took a text reference, which keeps loads and
 * releases paired.
 */
#include "core/data/config_manager.h"

#include "core/io/text_source.h"
#include "engine/base/log.h"

namespace core {

std::map<std::string, ConfigManager::Entry, std::less<>>& ConfigManager::Cache() {
  static std::map<std::string, Entry, std::less<>> s_configCache;
  return s_configCache;
}

bool ConfigManager::GetIsExistConfig(std::string_view configName) { return TextSource::Exists(configName); }

std::shared_ptr<const FieldMap> ConfigManager::GetData(const std::string& configName) {
  auto& cache = Cache();
  // A hit returns before the text source is touched, so repeated calls take no further reference.
  if (auto it = cache.find(configName); it != cache.end()) return it->second.config;

  std::optional<std::string> text = TextSource::LoadText(configName);
  // From here on the load holds a text reference (when it found a text): a failure gives it back, a
  // cached config keeps it until CleanCache.
  auto release = [&] {
    if (text) TextSource::ReleaseText(configName, 1);
  };
  if (text && text->empty()) {
    release();
    throw engine::Exception("ConfigManager GetData not find " + configName);
  }
  auto config = std::make_shared<FieldMap>();
  if (text) {
    try {
      if (auto fields = record_text::Read(*text)) *config = std::move(*fields);
    } catch (...) {
      // Reached for an exception of any type, since the reference must go back in each case; the
      // bare throw then passes on the original.
      release();
      throw;
    }
  }
  cache.emplace(configName, Entry{config, text.has_value()});
  return config;
}

SingleField ConfigManager::GetData(const std::string& configName, const std::string& key) {
  auto config = GetData(configName);
  auto it = config->find(key);
  if (it == config->end()) {
    throw engine::Exception("The given key '" + key + "' was not present in the dictionary.");
  }
  return it->second;
}

void ConfigManager::CleanCache() {
  auto& cache = Cache();
  // The references go back before clear, which destroys the names and flags this loop needs.
  for (const auto& [name, entry] : cache) {
    if (entry.holdsText) TextSource::ReleaseText(name, 1);
  }
  cache.clear();
}

}  // namespace core

/*
 * Serves data tables from one process-wide cache and ties each cached table to one counted text
 * reference. A miss loads the text, parses it and caches the result; a failure gives a loaded text
 * back before the error leaves. CleanCache later returns the references that successful loads
 * kept.
 */
#include "core/data/data_manager.h"

#include "core/data/data_error.h"
#include "core/io/text_source.h"
#include "engine/base/log.h"

namespace core {

std::map<std::string, std::shared_ptr<DataTable>, std::less<>>& DataManager::Cache() {
  static std::map<std::string, std::shared_ptr<DataTable>, std::less<>> cache;
  return cache;
}

std::shared_ptr<DataTable> DataManager::GetData(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  auto source = TextSource::Current();
  std::optional<std::string> text;
  try {
    text = source->LoadText(name);
    // An empty text was still loaded, so throwing inside the try gives its reference back; a
    // missing one goes on to AnalysisNullable and has nothing to release.
    if (text && text->empty()) throw DataError("Dont Find ->" + std::string(name) + "<-");
    auto table = std::make_shared<DataTable>(DataTable::AnalysisNullable(text));
    table->m_tableName = std::string(name);
    cache.emplace(std::string(name), table);
    return table;
  } catch (const std::exception& cause) {
    // The text was counted by LoadText; without a cached table nothing would ever give it back.
    if (text) source->ReleaseText(name, 1);
    throw DataError("GetData Exception ->" + std::string(name) + "<- : " + engine::ExceptionText(cause));
  }
}

bool DataManager::GetIsExistData(std::string_view name) { return TextSource::Exists(name); }

void DataManager::CleanCache() {
  auto& cache = Cache();
  auto source = TextSource::Current();
  for (const auto& [name, table] : cache) source->ReleaseText(name, 1);
  cache.clear();
}

bool DataManager::IsCached(std::string_view name) { return Cache().count(name) > 0; }

}  // namespace core

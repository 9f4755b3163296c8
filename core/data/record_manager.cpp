/*
 * Each record name maps to one shared RecordTable in a process-wide cache: a read looks there
 * first and only on a miss goes to the file, parses it and caches the result. Saving writes the
 * table it is given and never touches the cache, so a table that did not come from GetData reaches
 * the file but not later reads until the cache is emptied.
 */
#include "core/data/record_manager.h"

#include "core/io/file_tool.h"
#include "core/io/path_tool.h"
#include "core/io/text_source.h"
#include "engine/base/log.h"

namespace core {

namespace fs = std::filesystem;

namespace {

// Moves an unreadable record out of the way so that the next save cannot overwrite it.
void SetAside(const fs::path& file, const std::string& why) {
  fs::path aside = file;
  aside += ".unreadable";
  std::error_code ec;
  // Looks for a free name: with "a.json.unreadable" and "a.json.unreadable-1" both taken, the file
  // goes to "a.json.unreadable-2". The bound on n ends the search.
  for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
    aside = file;
    aside += ".unreadable-" + std::to_string(n);
  }
  // A failed rename is logged, not thrown, so GetData still goes on with an empty table.
  fs::rename(file, aside, ec);
  if (ec) {
    engine::Debug::LogError("Record file " + file.string() + " " + why + " and could not be set aside: " +
                            ec.message());
    return;
  }
  engine::Debug::LogError("Record file " + file.string() + " " + why + "; kept as " + aside.string() +
                          ", the record starts empty");
}

}  // namespace

std::map<std::string, std::shared_ptr<RecordTable>, std::less<>>& RecordManager::Cache() {
  static std::map<std::string, std::shared_ptr<RecordTable>, std::less<>> s_RecordCache;
  return s_RecordCache;
}

fs::path RecordManager::RecordFolder() {
  return fs::path(PathTool::GetPath(ResLoadLocation::Persistent) + std::string(c_directoryName));
}

fs::path RecordManager::RecordPath(std::string_view recordName) {
  return fs::path(PathTool::GetPath(ResLoadLocation::Persistent) +
                  PathTool::GetRelativelyPath(c_directoryName, recordName, c_expandName));
}

std::shared_ptr<RecordTable> RecordManager::GetData(const std::string& recordName) {
  auto& cache = Cache();
  if (auto it = cache.find(recordName); it != cache.end()) return it->second;

  const fs::path file = RecordPath(recordName);
  std::string text;
  std::error_code ec;
  if (fs::exists(file, ec)) {
    auto read = TextSource::ReadFile(file);
    if (read) {
      text = std::move(*read);
    } else {
      SetAside(file, "cannot be read");
    }
  }

  auto table = std::make_shared<RecordTable>();
  // An empty file is treated like a missing one: it gives an empty table and is not set aside.
  if (!text.empty()) {
    auto parsed = RecordTable::AnalysisObject(text);  // a bad member throws: nothing cached, file untouched
    if (parsed) {
      *table = std::move(*parsed);
    } else {
      SetAside(file, "holds no JSON object");
    }
  }
  // Cached even when no file exists, so the disk is not looked at again for this name before
  // CleanCache. Callers share the table and see each other's changes at once.
  cache.emplace(recordName, table);
  return table;
}

void RecordManager::SaveData(const std::string& recordName, const RecordTable& table) {
  const fs::path file = RecordPath(recordName);
  if (!TextSource::WriteFile(file, RecordTable::Serialize(table))) {
    throw engine::Exception("Record save failed ->" + recordName + "<- : " + file.string());
  }
}

void RecordManager::CleanRecord(const std::string& recordName) {
  // Clears the shared table in place, so callers already holding it see it emptied too, even if
  // the save below throws.
  auto table = GetData(recordName);
  table->Clear();
  SaveData(recordName, *table);
}

void RecordManager::CleanAllRecord() {
  // A missing folder throws here, before the cache is touched.
  FileTool::DeleteDirectory(RecordFolder().string());
  // Tables that callers still hold live on, but the next GetData builds a new one, separate from
  // theirs.
  CleanCache();
}

void RecordManager::CleanCache() { Cache().clear(); }

}  // namespace core

#pragma once
// DataManager: loads data tables by name from the packaged texts and keeps them until CleanCache.
//
// Every reader of a name shares one table. A load that fails caches nothing and gives its text reference
// back, so a broken table neither sticks nor leaks. Main thread only.

#include "core/data/data_table.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace core {

class DataManager {
 public:
  static constexpr std::string_view c_directoryName = "Data";
  static constexpr std::string_view c_expandName = "txt";

  // The cached table, or the table read, parsed and cached now. Throws
  // "GetData Exception ->" + name + "<- : " + the cause's full text.
  static std::shared_ptr<DataTable> GetData(std::string_view name);
  static bool GetIsExistData(std::string_view name);
  // Gives back one text reference per cached name and empties the cache.
  static void CleanCache();
  static bool IsCached(std::string_view name);

 private:
  static std::map<std::string, std::shared_ptr<DataTable>, std::less<>>& Cache();
};

}  // namespace core

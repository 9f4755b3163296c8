#pragma once
// Typed row classes: one class per data table, whose fields are filled from one row by the class's own
// LoadData. DataGenerateManager<T> caches the row objects of class T by id and can load a whole table in
// file order; its table is named after the class ("PreloadResourcesDataGenerate" reads the table
// "PreloadResourcesData").
//
// The row caches are emptied on the global event MemoryEvent::FreeHeapMemory; the memory manager's
// free-memory step raises FreeMemory and clears the table cache instead, so cached rows survive it.
//
// Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/data_table.h"
#include "core/events/global_event.h"
#include "core/events/memory_event.h"
#include "engine/base/log.h"
#include "engine/reflect/type_name.h"

namespace core {

class DataGenerateBase {
 public:
  virtual ~DataGenerateBase() = default;
  // Fills this object from row `key` of the class's own table (through DataManager).
  virtual void LoadData(const std::string& key) { (void)key; }
  // Fills this object from row `key` of an already parsed table. The base cannot: it logs an error.
  virtual void LoadData(const DataTable& table, const std::string& key) {
    (void)table;
    (void)key;
    engine::Debug::LogError("默认方法不能加载数据！");
  }
};

template <class T>
class DataGenerateManager {
 public:
  using Dict = std::map<std::string, std::shared_ptr<T>, std::less<>>;
  using List = std::vector<std::shared_ptr<T>>;

  // The class's simple name with every "Generate" removed.
  static const std::string& DataName() {
    auto& s = S();
    if (!s.dataName) {
      std::string name = engine::SimpleTypeName<T>();
      for (std::size_t at; (at = name.find("Generate")) != std::string::npos;) name.erase(at, 8);
      s.dataName = std::move(name);
    }
    return *s.dataName;
  }

  // The cached row object, or a new one loaded now; a failing LoadData propagates and caches nothing.
  static std::shared_ptr<T> GetData(std::string_view key) {
    Init();
    auto& s = S();
    if (auto it = s.dict.find(key); it != s.dict.end()) return it->second;
    auto row = std::make_shared<T>();
    static_cast<DataGenerateBase&>(*row).LoadData(std::string(key));
    s.dict.emplace(std::string(key), row);
    s.list.push_back(row);
    return row;
  }
  static std::shared_ptr<T> GetData(const char* key) {
    if (key == nullptr) {
      throw engine::Exception("DataGenerateManager<" + engine::SimpleTypeName<T>() + "> GetData key is Null !");
    }
    return GetData(std::string_view(key));
  }

  static bool GetExistKey(std::string_view key) { return GetDataTable()->GetLineFromKey(key) != nullptr; }

  // Loads every row in table order; rows cached before keep their objects and their places.
  static void PreLoad() {
    Init();
    auto table = GetDataTable();
    for (const std::string& id : table->TableIDs) GetData(std::string_view(id));
  }

  // Empty the cache and load the whole table again: new objects in the same map and list objects.
  static const Dict& GetAllData() {
    CleanCache();
    PreLoad();
    return S().dict;
  }
  static const List& GetAllDataList() {
    CleanCache();
    PreLoad();
    return S().list;
  }

  static std::shared_ptr<DataTable> GetDataTable() { return DataManager::GetData(DataName()); }

  static void CleanCache(EventArgs args = {}) {
    (void)args;
    S().dict.clear();
    S().list.clear();
  }

  static bool IsInit() { return S().isInit; }

 private:
  struct State {
    Dict dict;          // s_dict
    List list;          // s_ListData, in load order
    bool isInit = false;
    std::optional<std::string> dataName;
  };
  static State& S() {
    static State s;
    return s;
  }
  static void OnFreeHeapMemory(EventArgs args) { CleanCache(args); }
  static void Init() {
    auto& s = S();
    if (s.isInit) return;
    GlobalEvent::AddEvent(MemoryEvent::FreeHeapMemory, Handler<&DataGenerateManager::OnFreeHeapMemory>());
    s.isInit = true;
  }
};

// A row of the table "item".
class itemGenerate : public DataGenerateBase {
 public:
  std::string m_key;
  std::string m_ItemName;
  int m_Cost = 0;

  void LoadData(const std::string& key) override;
  void LoadData(const DataTable& table, const std::string& key) override;
};

}  // namespace core

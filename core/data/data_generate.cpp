/*
 * Fills an item object from one row, found by key, of the "item" table or of a table handed in.
 */
#include "core/data/data_generate.h"

namespace core {

void itemGenerate::LoadData(const std::string& key) { LoadData(*DataManager::GetData("item"), key); }

void itemGenerate::LoadData(const DataTable& table, const std::string& key) {
  const SingleData* row = table.GetLineFromKey(key);
  // Tested before any member is assigned, so a missing key leaves the object unchanged.
  if (row == nullptr) throw engine::Exception("itemGenerate LoadData Exception Not Fond key ->" + key + "<-");
  m_key = key;
  m_ItemName = row->GetString("ItemName").value_or("");
  m_Cost = row->GetInt("Cost");
}

}  // namespace core

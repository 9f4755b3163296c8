/*
 * Fills region and hot-update records from one table row each. The overload with only a key
 * fetches the downloaded table by name and passes it to the one that does the reading.
 */
#include "online/prepare_tables.h"

#include <algorithm>

#include "core/data/data_manager.h"
#include "engine/base/log.h"

namespace online {

void GameServerAreaData::LoadData(const std::string& key) {
  LoadData(*core::DataManager::GetData("GameServerAreaData"), key);
}

void GameServerAreaData::LoadData(const core::DataTable& table, const std::string& key) {
  const core::SingleData* row = table.GetLineFromKey(key);
  // Checked before a member is assigned, so an unknown key leaves the record as it was.
  if (row == nullptr) throw engine::Exception("GameServerAreaDataGenerate LoadData Exception Not Fond key ->" + key + "<-");
  m_key = key;
  // A text cell without a value becomes an empty string, so it cannot be told from an empty cell
  // afterwards.
  m_Description = row->GetString("Description").value_or("");
  m_ClientHotUpdateURL = row->GetString("ClientHotUpdateURL").value_or("");
  m_SelectServerURL = row->GetString("SelectServerURL").value_or("");
  m_CountryCode = row->GetStringArray("CountryCode");
  m_SpecialServerHost = row->GetString("SpecialServerHost").value_or("");
  // Only this cell may fail quietly: the error is logged and the optional emptied. An exception
  // from the cells above leaves LoadData.
  try {
    m_ContinentName = row->GetStringArray("ContinentName");
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
    m_ContinentName.reset();
  }
}

void HotUpdatePathData::LoadData(const std::string& key) {
  LoadData(*core::DataManager::GetData("HotUpdatePathData"), key);
}

void HotUpdatePathData::LoadData(const core::DataTable& table, const std::string& key) {
  const core::SingleData* row = table.GetLineFromKey(key);
  if (row == nullptr) throw engine::Exception("HotUpdatePathDataGenerate LoadData Exception Not Fond key ->" + key + "<-");
  m_key = key;
  m_HotupdatePath = row->GetString("HotupdatePath").value_or("");
  m_Description = row->GetString("Description").value_or("");
}

bool ArrayContains(const std::vector<std::string>* array, const std::string& value) {
  return array != nullptr && std::find(array->begin(), array->end(), value) != array->end();
}

}  // namespace online

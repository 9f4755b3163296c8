/*
 * Copies one row of the login table into the record's fields. The overload without a table fetches
 * it by name and passes it on to the other, which does the reading.
 */
#include "online/login_config_data.h"

#include "core/data/data_manager.h"
#include "engine/base/log.h"

namespace online {

void LoginConfigDataGenerate::LoadData(const std::string& key) {
  LoadData(*core::DataManager::GetData("LoginConfigData"), key);
}

void LoginConfigDataGenerate::LoadData(const core::DataTable& table, const std::string& key) {
  const core::SingleData* row = table.GetLineFromKey(key);
  if (row == nullptr) throw engine::Exception("LoginConfigDataGenerate LoadData Exception Not Fond key ->" + key + "<-");
  // Fields are assigned only after the null check, so an unknown key leaves a reused record as it
  // was.
  m_key = key;
  m_loginName = row->GetEnum<sdk::LoginPlatform>("loginName");
  m_UIIcon = row->GetString("UIIcon").value_or("");
  m_UseItem = row->GetBool("UseItem");
  m_Description = row->GetString("Description").value_or("");
  m_LoginClassName = row->GetString("LoginClassName").value_or("");
  // An empty cell with no column default offers the row on no platform.
  m_SupportPlatform.clear();
  if (row->Contains("SupportPlatform") || table.GetDefault("SupportPlatform"))
    m_SupportPlatform = row->GetStringArray("SupportPlatform");
  m_CustomInfo = row->GetString("CustomInfo").value_or("");
}

}  // namespace online

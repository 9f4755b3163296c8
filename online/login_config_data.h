#pragma once
// The rows of the table "LoginConfigData": the login platforms a login screen may offer.
//
// Row key = `m_key` (the channel property "LoginPlatform" names rows by it). Columns: "loginName"
// (LoginPlatform by member name), "UIIcon", "UseItem" (offered on every runtime platform), "Description",
// "LoginClassName", "SupportPlatform" ('|'-separated runtime platform names, used when UseItem is false),
// "CustomInfo" (the third part of the SDK login tag).

#include <string>
#include <vector>

#include "core/data/data_generate.h"
#include "core/data/data_table.h"
#include "sdk/sdk_types.h"

namespace online {

class LoginConfigDataGenerate : public core::DataGenerateBase {
 public:
  std::string m_key;
  sdk::LoginPlatform m_loginName = sdk::LoginPlatform::AccountLogin;
  std::string m_UIIcon;
  bool m_UseItem = false;
  std::string m_Description;
  std::string m_LoginClassName;
  std::vector<std::string> m_SupportPlatform;
  std::string m_CustomInfo;

  // Throws "LoginConfigDataGenerate LoadData Exception Not Fond key ->" + key + "<-" for an unknown key.
  void LoadData(const std::string& key) override;
  void LoadData(const core::DataTable& table, const std::string& key) override;
};
using LoginConfigData = LoginConfigDataGenerate;

}  // namespace online

namespace core {
// Table cells name login platforms by member name.
template <>
struct EnumNames<sdk::LoginPlatform> {
  static std::optional<sdk::LoginPlatform> FromName(std::string_view s) { return sdk::ParseEnumName<sdk::LoginPlatform>(s); }
};
}  // namespace core

#pragma once
// The tables the prepare flow reads: the regions ("GameServerAreaData"), the hot-update paths per channel
// ("HotUpdatePathData", both downloaded), and the packaged continent of each country ("ContinentCountryTable").

#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "core/data/data_generate.h"
#include "core/data/data_table.h"

namespace online {

class GameServerAreaData : public core::DataGenerateBase {
 public:
  std::string m_key;
  std::string m_Description;
  std::string m_ClientHotUpdateURL;
  std::string m_SelectServerURL;
  std::vector<std::string> m_CountryCode;
  std::string m_SpecialServerHost;
  std::optional<std::vector<std::string>> m_ContinentName;  // absent when its cell cannot be read

  // Throws "GameServerAreaDataGenerate LoadData Exception Not Fond key ->" + key + "<-" for an unknown key.
  void LoadData(const std::string& key) override;
  void LoadData(const core::DataTable& table, const std::string& key) override;
};

class HotUpdatePathData : public core::DataGenerateBase {
 public:
  std::string m_key;  // the channel
  std::string m_HotupdatePath;
  std::string m_Description;

  // Throws "HotUpdatePathDataGenerate LoadData Exception Not Fond key ->" + key + "<-" for an unknown key.
  void LoadData(const std::string& key) override;
  void LoadData(const core::DataTable& table, const std::string& key) override;
};

struct ContinentCountryTableData {
  std::string continent_cname;
  std::string continent_name;
  std::string country_cname;
  std::string country_code;
  std::string country_name;
};
BOOST_DESCRIBE_STRUCT(ContinentCountryTableData, (),
                      (continent_cname, continent_name, country_cname, country_code, country_name))

// Ordinal equality with any element; nothing is in an absent or empty array.
bool ArrayContains(const std::vector<std::string>* array, const std::string& value);

}  // namespace online

#pragma once
// LanguageManager: a text key to the text of the current language.
//
// A full key is a module and an id joined by the module's last "/" ("FontData/Font/Normal": module
// "FontData/Font", id "Normal"). A module's texts in one language are one packaged data table named
// "LangData_" + language + "_" + module with "/" as "_", whose column "value" holds the text of each row id.
// Every text read stays in one cache until a language switch or Release. The start language comes from the
// configuration "LanguageConfig" and the device's language (platform::DeviceFacts).
//
// Parameters fill the placeholders "{0}", "{1}", ... of a text in one pass over the table's text, so a
// parameter's own text is never read for placeholders (a player-entered name holding "{1}" stays as typed).
// A language chosen with SetLanguage is kept across Release; only the start choice is made again.
//
// Main thread only.

#include <boost/describe/class.hpp>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/data_table.h"
#include "engine/base/multicast.h"
#include "engine/base/text.h"
#include "engine/reflect/value.h"
#include "ui/language.h"

namespace ui {

struct LanguageSettingConfig {
  SystemLanguage defaultLanguage = SystemLanguage::Unknown;
  std::vector<SystemLanguage> gameExistLanguages;
  bool useSystemLanguage = true;
};
BOOST_DESCRIBE_STRUCT(LanguageSettingConfig, (), (defaultLanguage, gameExistLanguages, useSystemLanguage))

class LanguageManager {
 public:
  static constexpr std::string_view c_configFileName = "LanguageConfig";
  static constexpr std::string_view c_defaultModuleKey = "default";
  static constexpr std::string_view c_DataFilePrefix = "LangData_";
  static constexpr std::string_view c_mainKey = "value";

  using Args = std::span<const engine::Value>;

  static inline engine::Multicast<SystemLanguage> OnChangeLanguage;

  static void Init();
  static SystemLanguage CurrentLanguage();
  static bool IsInit() { return isInit; }
  static void SetIsInit(bool value) { isInit = value; }
  static SystemLanguage SetConfig();
  static void SetLanguage(SystemLanguage lang);

  // The text with its parameters; "" for an unknown key, empty (null) when the lookup failed.
  static std::optional<std::string> GetContentByKey(const std::string& fullKeyName, Args contentParams = {});
  static std::optional<std::string> GetContent(const std::string& moduleName, const std::string& contentID,
                                               Args contentParams = {});
  // Throws when the module's table is missing (GetContentByKey reports that as a failed lookup).
  static bool ContainsFullKeyName(const std::string& fullKeyName);
  static std::optional<core::DataTable> LoadDataTable(SystemLanguage language, const std::string& fullFileName);
  static std::string GetLanguageDataName(SystemLanguage language, std::string_view fullkeyFileName);
  static void Release();
  static bool CurrentLanguageIsChinese();

  // The device's language, from the platform (a desktop run may set it with --language).
  static SystemLanguage DeviceLanguage();
  // Table loads since the last Release, by resource name.
  static const std::map<std::string, int, std::less<>>& LoadTextFileTimes() { return loadTextFileTimesDic; }
  // Fills `placeholders` of `text` with `params`, in one pass: "{i}" with a non-null parameter i.
  static void FillParameters(std::string& text, Args params);

  // Back to a fresh process. For tests.
  static void ResetForTests();

 private:
  static inline SystemLanguage s_currentLanguage = SystemLanguage::ChineseSimplified;
  static inline std::optional<SystemLanguage> s_chosenLanguage;  // set by SetLanguage, kept across Release
  static inline std::unordered_map<std::string, std::string, engine::TextHash, std::equal_to<>>
      s_languageDataDict;
  static inline std::optional<LanguageSettingConfig> config;
  static inline bool isInit = false;
  static inline std::map<std::string, int, std::less<>> loadTextFileTimesDic;
};

// The configuration and, for editor tools, the table files under the source folder.
class LanguageDataUtils {
 public:
  static constexpr std::string_view SavePathDir = "Assets/Resources/Data/Language/";
  static std::optional<LanguageSettingConfig> LoadRuntimeConfig();
  static void SaveEditorConfig(const LanguageSettingConfig& config);
  static std::optional<core::DataTable> LoadFileData(SystemLanguage language, const std::string& fullKeyFileName);
  static std::string GetLanguageSavePath(SystemLanguage language, std::string_view fullkeyFileName);
};

}  // namespace ui

/*
 * Chooses the current language and resolves full keys to texts, loading a module's table when one
 * of its keys is first asked for. A lookup initialises the manager if needed, checks the cache, on
 * a miss copies the module's rows into it, and then fills the parameters into a copy of the cached
 * text. The cache keys carry no language, so a switch empties the cache before listeners are told.
 * Release also empties it, returns the counted table loads and lets the next use choose the start
 * language again. LanguageDataUtils supplies the packaged configuration and the source-folder
 * files.
 */
#include "ui/language_manager.h"

#include <boost/describe/enum_to_string.hpp>
#include <charconv>
#include <filesystem>

#include "core/app/application_manager.h"
#include "core/io/file_utils.h"
#include "core/json/json_utils.h"
#include "core/json/number_text.h"
#include "engine/assets/assets.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "platform/device_facts.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"

namespace ui {

std::string_view LanguageName(SystemLanguage lang) {
  // A value without an enumerator gives null here and is named "Unknown", so a table name can
  // still be built from it.
  const char* name = boost::describe::enum_to_string(lang, nullptr);
  return name ? std::string_view(name) : std::string_view("Unknown");
}

std::optional<SystemLanguage> LanguageFromName(std::string_view name) {
  std::optional<SystemLanguage> found;
  boost::mp11::mp_for_each<boost::describe::describe_enumerators<SystemLanguage>>([&](auto e) {
    // The comparison is exact and case-sensitive: "English" matches, "english" does not.
    if (name == e.name) found = e.value;
  });
  return found;
}

namespace {

bool Listed(const LanguageSettingConfig& c, SystemLanguage lang) {
  for (SystemLanguage l : c.gameExistLanguages)
    if (l == lang) return true;
  return false;
}

// Folds the general Chinese value into ChineseSimplified before the list of existing languages is
// checked. It is applied to the device's language and to SetLanguage's argument, but not to the
// configured default.
SystemLanguage Normalised(SystemLanguage lang) {
  return lang == SystemLanguage::Chinese ? SystemLanguage::ChineseSimplified : lang;
}

// A parameter's text form, as a text shows it.
void AppendParameter(std::string& out, const engine::Value& v) {
  if (const auto* s = v.TryGet<std::string>()) {
    out += *s;
  } else if (const auto* b = v.TryGet<bool>()) {
    out += *b ? "True" : "False";
  } else if (const auto* f = v.TryGet<float>()) {
    core::AppendGeneralNumber(out, *f);
  } else if (const auto* d = v.TryGet<double>()) {
    core::AppendGeneralNumber(out, *d);
  } else {
    // A 64-bit integer needs at most 20 characters, sign included, so to_chars cannot run out of
    // room. A type that none of the branches knows is shown by its type name.
    char buf[24];
    auto put = [&](auto n) { out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr); };
    if (const auto* i = v.TryGet<int>()) put(*i);
    else if (const auto* l = v.TryGet<long long>()) put(*l);
    else if (const auto* li = v.TryGet<long>()) put(*li);
    else if (const auto* u = v.TryGet<unsigned>()) put(*u);
    else if (const auto* ul = v.TryGet<unsigned long>()) put(*ul);
    else out += v.TypeName();
  }
}

bool DevelopBrackets() {
  const core::ApplicationManager* app = core::ApplicationManager::Existing();
  // Without an existing application manager the texts come out without brackets.
  return app && app->showLanguageValue && app->m_AppMode == core::AppMode::Developing;
}

}  // namespace

SystemLanguage LanguageManager::DeviceLanguage() {
  const std::string name = platform::DeviceFacts::Current().system_language;
  return LanguageFromName(name).value_or(SystemLanguage::Unknown);
}

void LanguageManager::Init() {
  if (isInit) return;
  // Set before loading, so a missing configuration is not looked for again on each call; the
  // language then stays at its current value, ChineseSimplified in a fresh process.
  isInit = true;
  // The configuration survives Release, so a later Init chooses again from the same settings
  // without reading the file.
  if (!config) config = LanguageDataUtils::LoadRuntimeConfig();
  if (!config) return;
  s_currentLanguage = SetConfig();
  // The player's own choice outlives a release of the tables.
  if (s_chosenLanguage) s_currentLanguage = *s_chosenLanguage;
}

SystemLanguage LanguageManager::CurrentLanguage() {
  Init();
  return s_currentLanguage;
}

// Needs a loaded config, which it dereferences unchecked; Init makes sure of that. The order is
// device language, then English, then the default, and the default is not checked against the
// list. With ChineseSimplified and English listed, a French device gets English; with only
// ChineseSimplified listed it gets the default.
SystemLanguage LanguageManager::SetConfig() {
  engine::Debug::Log(std::string("config.useSystemLanguage:") + (config->useSystemLanguage ? "True" : "False") +
                     " config.defaultLanguage:" + std::string(LanguageName(config->defaultLanguage)));
  SystemLanguage choice = config->defaultLanguage;
  if (config->useSystemLanguage) {
    const SystemLanguage device = Normalised(DeviceLanguage());
    if (Listed(*config, device)) choice = device;
    else if (Listed(*config, SystemLanguage::English)) choice = SystemLanguage::English;
  }
  engine::Debug::Log("使用语言：" + std::string(LanguageName(choice)));
  return choice;
}

void LanguageManager::SetLanguage(SystemLanguage lang) {
  Init();
  if (!config) return;
  lang = Normalised(lang);
  if (!Listed(*config, lang)) {
    engine::Debug::LogError("当前语言不存在 " + std::string(LanguageName(lang)));
    return;
  }
  engine::Debug::Log("切换语言：" + std::string(LanguageName(lang)));
  const SystemLanguage previous = s_currentLanguage;
  s_currentLanguage = lang;
  // Recorded even when the language is already current, so that an explicit choice still wins over
  // the start choice after a Release.
  s_chosenLanguage = lang;
  if (previous == lang) return;
  // Must come before the event: listeners read their texts again at once, and the old entries
  // would answer under the same keys.
  s_languageDataDict.clear();
  if (!OnChangeLanguage.Empty()) OnChangeLanguage.Raise(lang);
}

void LanguageManager::FillParameters(std::string& text, Args params) {
  if (params.empty() || text.find('{') == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    out.append(text, i, open - i);
    // For "Hi {0}" the brace is at 3 and the digit scan stops at 5, giving one digit and index 0;
    // the parameter replaces the placeholder and reading goes on at 6. The limit of nine digits
    // keeps the index well within range.
    std::size_t close = open + 1;
    while (close < text.size() && text[close] >= '0' && text[close] <= '9') ++close;
    const std::size_t digits = close - open - 1;
    std::size_t index = 0;
    // Only "{i}" with i written in plain decimal is a placeholder (no sign, no leading zero).
    const bool placeholder = close < text.size() && text[close] == '}' && digits > 0 && digits < 10 &&
                             !(digits > 1 && text[open + 1] == '0') &&
                             std::from_chars(text.data() + open + 1, text.data() + close, index).ec == std::errc();
    // An index beyond the parameters, or an empty parameter, leaves the placeholder in the text as
    // written.
    if (placeholder && index < params.size() && !params[index].Empty()) {
      AppendParameter(out, params[index]);
      i = close + 1;
    } else {
      // Only the brace is copied and the scan resumes right behind it, so in "{{0}" the inner
      // placeholder is still filled.
      out += '{';
      i = open + 1;
    }
  }
  out.append(text, i, std::string::npos);
  text.swap(out);
}

std::optional<std::string> LanguageManager::GetContentByKey(const std::string& fullKeyName, Args contentParams) {
  Init();
  try {
    // This check also loads the module's table on a cache miss, which is why the find below can be
    // dereferenced directly.
    if (!ContainsFullKeyName(fullKeyName)) {
      engine::Debug::LogError("LanguageManager => Error : no find key :" + fullKeyName);
      return std::string();
    }
    // A copy, so the cached text keeps its placeholders for the next call with other parameters.
    std::string text = s_languageDataDict.find(fullKeyName)->second;
    FillParameters(text, contentParams);
    if (DevelopBrackets()) text = "[" + text + "]";
    return text;
  } catch (const std::exception& e) {
    engine::Debug::LogError("多语言获取错误!" + fullKeyName + "\n" + engine::ExceptionText(e));
    return std::nullopt;
  }
}

std::optional<std::string> LanguageManager::GetContent(const std::string& moduleName, const std::string& contentID,
                                                       Args contentParams) {
  // Underscores in the module name stand for slashes: "FontData_Font" with the id "Normal" asks
  // for "FontData/Font/Normal". The id is left untouched.
  std::string module = moduleName;
  for (char& c : module)
    if (c == '_') c = '/';
  return GetContentByKey(module + "/" + contentID, contentParams);
}

// More than a query: on a miss it loads the whole table of the key's module into the cache, so the
// module's other keys are then answered without loading.
bool LanguageManager::ContainsFullKeyName(const std::string& fullKeyName) {
  if (fullKeyName.empty()) {
    engine::Debug::LogError("LanguageManager =>Error : key is null :" + fullKeyName);
    return false;
  }
  Init();
  if (s_languageDataDict.contains(fullKeyName)) return true;
  // The last slash separates module and id, so the module may contain slashes but the id may not.
  const std::size_t slash = fullKeyName.rfind('/');
  if (slash == std::string::npos) {
    engine::Debug::LogError("LanguageManager => Error : Format is error :" + fullKeyName);
    return false;
  }
  const std::string module = fullKeyName.substr(0, slash);
  std::optional<core::DataTable> table = LoadDataTable(s_currentLanguage, module);
  if (!table) throw engine::Exception("the language table of " + module + " is missing");
  for (const std::string& id : table->TableIDs) {
    const std::string key = module + "/" + id;
    // The first text stored under a key stays, whether the id repeats or the table is loaded a
    // second time.
    if (s_languageDataDict.contains(key)) continue;
    const core::SingleData* row = table->GetLineFromKey(id);
    try {
      // A row without a value is cached as an empty text and so counts as a known key. If reading
      // a cell throws, that key is logged and left out while the remaining rows still load.
      s_languageDataDict.emplace(key, row ? row->GetString(c_mainKey).value_or(std::string()) : std::string());
    } catch (const std::exception& e) {
      const auto cell = row ? row->Find(c_mainKey) : std::nullopt;
      engine::Debug::LogError("Find:" + fullKeyName + "\n ContainsFullKeyName Error (" + key + ") -> (" +
                              std::string(cell.value_or("")) + ")\n" + engine::ExceptionText(e));
    }
  }
  return s_languageDataDict.contains(fullKeyName);
}

std::optional<core::DataTable> LanguageManager::LoadDataTable(SystemLanguage language,
                                                              const std::string& fullFileName) {
  // Outside play mode the table comes from the source folder and is not counted, as no packaged
  // resource was loaded.
  if (!engine::Application::IsPlaying()) return LanguageDataUtils::LoadFileData(language, fullFileName);
  const std::string name = GetLanguageDataName(language, fullFileName);
  auto text = res::ResourceManager::GetResourceIsExist(name) ? res::ResourceManager::Load<engine::TextAsset>(name)
                                                             : nullptr;
  if (!text) {
    engine::Debug::LogError("Error： no Language file ：" + name);
    return std::nullopt;
  }
  // Counted per load, because Release hands this number back to the resource manager for each
  // name.
  ++loadTextFileTimesDic[name];
  return core::DataTable::Analysis(text->Text());
}

std::string LanguageManager::GetLanguageDataName(SystemLanguage language, std::string_view fullkeyFileName) {
  std::string name(c_DataFilePrefix);
  name += LanguageName(language);
  name += '_';
  // Slash and underscore end up the same, so the modules "a/b" and "a_b" share one table name.
  for (char c : fullkeyFileName) name += c == '/' ? '_' : c;
  return name;
}

void LanguageManager::Release() {
  s_languageDataDict.clear();
  isInit = false;
  // Gives back as many loads as were counted; the counts are then cleared so that a second Release
  // does not return them again.
  for (const auto& [name, count] : loadTextFileTimesDic) res::ResourceManager::DestoryAssetsCounter(name, count);
  loadTextFileTimesDic.clear();
}

bool LanguageManager::CurrentLanguageIsChinese() {
  const SystemLanguage l = CurrentLanguage();
  // The general Chinese value is tested too, since a configured default is taken over without
  // being folded.
  return l == SystemLanguage::ChineseSimplified || l == SystemLanguage::ChineseTraditional ||
         l == SystemLanguage::Chinese;
}

// Goes further than Release: the listeners, the chosen language and the configuration are dropped
// as well.
void LanguageManager::ResetForTests() {
  OnChangeLanguage.Clear();
  s_currentLanguage = SystemLanguage::ChineseSimplified;
  s_chosenLanguage.reset();
  s_languageDataDict.clear();
  config.reset();
  isInit = false;
  loadTextFileTimesDic.clear();
}

// ---- LanguageDataUtils

namespace {
std::string EditorFolder() {
  // The editor's "Assets/" is the package folder here.
  std::string dir(LanguageDataUtils::SavePathDir);
  // Cutting off "Assets/" leaves the relative "Resources/Data/Language/", which is joined to the
  // data path. The trailing slash stays, and callers rely on it when they append a name directly.
  return (std::filesystem::path(engine::Application::DataPath()) / dir.substr(std::string_view("Assets/").size()))
      .string();
}
}  // namespace

std::optional<LanguageSettingConfig> LanguageDataUtils::LoadRuntimeConfig() {
  const std::string name(LanguageManager::c_configFileName);
  if (!res::ResourcesConfigManager::GetIsExitRes(name)) return std::nullopt;
  std::optional<std::string> text = res::ResourceManager::LoadText(name);
  // The text is already held in a string of its own, so the asset's count can be returned before
  // parsing, and also when the text is missing.
  res::ResourceManager::DestoryAssetsCounter(name, 1);
  if (!text || text->empty()) return std::nullopt;
  return core::JsonUtils::FromJson<LanguageSettingConfig>(*text);
}

void LanguageDataUtils::SaveEditorConfig(const LanguageSettingConfig& c) {
  // Nothing is written when the conversion to JSON yields no text.
  if (auto json = core::JsonUtils::ToJson(c)) core::FileUtils::CreateTextFile(EditorFolder() + "LanguageConfig.txt", *json);
}

std::optional<core::DataTable> LanguageDataUtils::LoadFileData(SystemLanguage language,
                                                               const std::string& fullKeyFileName) {
  if (fullKeyFileName.empty()) return std::nullopt;
  return core::DataTable::Analysis(core::FileUtils::LoadTextFileByPath(GetLanguageSavePath(language, fullKeyFileName)));
}

std::string LanguageDataUtils::GetLanguageSavePath(SystemLanguage language, std::string_view fullkeyFileName) {
  // The language appears both as folder and in the file name: English and "FontData/Font" give
  // "English/LangData_English_FontData_Font.txt" under the editor folder.
  return EditorFolder() + std::string(LanguageName(language)) + "/" +
         LanguageManager::GetLanguageDataName(language, fullkeyFileName) + ".txt";
}

}  // namespace ui

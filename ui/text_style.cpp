/*
 * Reads the style table from JSON text, looks styles up by name and then by language, and copies
 * their fields onto a text component or back off one. Lookups read the shared table styleDataDic,
 * which Init fills. A component that starts passes its style name and the current language to the
 * named SetText, which finds the entry and hands it to the overload that writes the fields.
 * LoadData and SaveData return or take a table and leave the shared one alone, so saving does not
 * change what lookups find.
 */
#include "ui/text_style.h"

#include "core/io/file_utils.h"
#include "core/json/json_utils.h"
#include "engine/assets/assets.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"
#include "ui/language_manager.h"

namespace ui {

TextStyleTable UITextStyleManager::LoadData() {
  std::string text;
  if (engine::Application::IsPlaying()) {
    if (!res::ResourcesConfigManager::GetIsExitRes(c_fileName)) return {};
    text = res::ResourceManager::LoadText(c_fileName).value_or("");
    // The content is already in a local string, so the resource's reference can go before the
    // parsing.
    res::ResourceManager::DestoryAssetsCounter(c_fileName, 1);
  } else {
    text = core::FileUtils::LoadTextFileByPath(EditorFilePath());
  }
  if (text.empty()) return {};
  return core::JsonUtils::FromJson<TextStyleTable>(text);  // a malformed text is logged and reads as empty
}

// A table that cannot be turned into JSON gives false and leaves the file untouched; otherwise the
// result is that of the file write.
bool UITextStyleManager::SaveData(const TextStyleTable& table) {
  std::optional<std::string> json = core::JsonUtils::ToJson(table);
  return json && core::FileUtils::CreateTextFile(EditorFilePath(), *json);
}

bool UITextStyleManager::ContainsData(std::string_view name, SystemLanguage language) {
  auto it = styleDataDic.find(name);
  return it != styleDataDic.end() && it->second.contains(language);
}

// Unlike the named SetText, a miss is logged, with an unknown name told apart from a missing
// language. A hit is returned as a copy, so editing it does not change the table.
std::optional<TextStyleData> UITextStyleManager::GetTextStyleData(std::string_view name, SystemLanguage language) {
  auto it = styleDataDic.find(name);
  if (it == styleDataDic.end()) {
    engine::Debug::LogError("no TextStyleData name：" + std::string(name));
    return std::nullopt;
  }
  auto found = it->second.find(language);
  if (found == it->second.end()) {
    engine::Debug::LogError("no TextStyleData language：" + std::string(LanguageName(language)));
    return std::nullopt;
  }
  return found->second;
}

void UITextStyleManager::SetText(engine::Text& text, std::string_view name, SystemLanguage language) {
  auto it = styleDataDic.find(name);
  if (it == styleDataDic.end()) return;
  auto found = it->second.find(language);
  if (found != it->second.end()) SetText(text, found->second);
}

void UITextStyleManager::SetText(engine::Text& text, const TextStyleData& data) {
  // A font that is not listed or does not load leaves the text's present font in place; the other
  // fields are applied all the same.
  if (res::ResourcesConfigManager::GetIsExitRes(data.fontName)) {
    if (auto font = res::ResourceManager::Load<engine::Font>(data.fontName)) text.fontAsset = std::move(font);
  } else {
    engine::Debug::LogError("dont find font :" + data.fontName);
  }
  text.fontSize = data.fontSize;
  text.fontStyle = data.fontStyle;
  text.resizeTextForBestFit = data.bestFit;
  text.resizeTextMinSize = data.minSize;
  text.resizeTextMaxSize = data.maxSize;
  text.alignment = data.alignment;
  text.richText = data.richText;
  text.horizontalOverflow = data.horizontalOverflow;
  text.verticalOverflow = data.verticalOverflow;
  text.lineSpacing = data.lineSpacing;
}

TextStyleData UITextStyleManager::GetTextStyleDataFromText(const engine::Text& text) {
  TextStyleData d;
  // A text without a font gives an empty fontName.
  if (text.fontAsset) d.fontName = text.fontAsset->Name();
  d.fontSize = text.fontSize;
  d.fontStyle = text.fontStyle;
  d.bestFit = text.resizeTextForBestFit;
  d.minSize = text.resizeTextMinSize;
  d.maxSize = text.resizeTextMaxSize;
  d.alignment = text.alignment;
  d.richText = text.richText;
  d.horizontalOverflow = text.horizontalOverflow;
  d.verticalOverflow = text.verticalOverflow;
  d.lineSpacing = text.lineSpacing;
  return d;
}

void UITextStyleComponent::OnStarted() { SetTextStyleData(LanguageManager::CurrentLanguage()); }

void UITextStyleComponent::SetTextStyleData(SystemLanguage language) {
  // A text assigned beforehand wins; one found here is kept, so later calls skip the search.
  if (!text) text = Owner().GetComponent<engine::Text>();
  if (styleName.empty() || !text) return;
  UITextStyleManager::SetText(*text, styleName, language);
}

}  // namespace ui

#pragma once
// Named text styles per language: font, size, font style, best-fit sizing, alignment, rich text, wrapping and
// line spacing, read from "UITextStyleConfig" (an object keyed by style name, each value an object keyed by
// language member name holding one TextStyleData). UITextStyleComponent applies its style once, on start, in
// the current language. Until UITextStyleManager::Init runs the table is empty and nothing changes.

#include <boost/describe/class.hpp>
#include <map>
#include <optional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_graphic.h"
#include "ui/language.h"

namespace ui {

struct TextStyleData {
  std::string fontName;  // font resource name
  int fontSize = 0;
  engine::FontStyle fontStyle = engine::FontStyle::Normal;
  bool bestFit = false;
  int minSize = 0;
  int maxSize = 0;
  engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
  bool alignByGeometry = false;  // carried, neither applied nor captured
  bool richText = false;
  engine::HorizontalWrapMode horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  engine::VerticalWrapMode verticalOverflow = engine::VerticalWrapMode::Truncate;
  float lineSpacing = 0;
};
BOOST_DESCRIBE_STRUCT(TextStyleData, (), (fontName, fontSize, fontStyle, bestFit, minSize, maxSize, alignment,
                                          alignByGeometry, richText, horizontalOverflow, verticalOverflow, lineSpacing))

using TextStyleTable = std::map<std::string, std::map<SystemLanguage, TextStyleData>, std::less<>>;

class UITextStyleManager {
 public:
  static constexpr const char* c_savePath = "Assets/Resources/Config/";  // editor folder
  static constexpr const char* c_fileName = "UITextStyleConfig";

  static inline TextStyleTable styleDataDic;

  static void Init() { styleDataDic = LoadData(); }
  // In play the packaged resource (its reference given back at once), else the editor's file; empty when
  // missing, empty or unreadable.
  static TextStyleTable LoadData();
  static bool SaveData(const TextStyleTable& table);  // editor tooling
  static bool ContainsData(std::string_view name, SystemLanguage language);
  static std::optional<TextStyleData> GetTextStyleData(std::string_view name, SystemLanguage language);
  // Applies the style when it exists for the language; otherwise nothing, silently.
  static void SetText(engine::Text& text, std::string_view name, SystemLanguage language);
  static void SetText(engine::Text& text, const TextStyleData& data);
  static TextStyleData GetTextStyleDataFromText(const engine::Text& text);  // editor tooling
  static std::string EditorFilePath() { return std::string(c_savePath) + c_fileName + ".txt"; }
};

class UITextStyleComponent : public engine::Component {
 public:
  std::string styleName;
  engine::Ref<engine::Text> text;  // when unset, the text on the same object

  void SetTextStyleData(SystemLanguage language);

  BOOST_DESCRIBE_CLASS(UITextStyleComponent, (engine::Component), (styleName), (), ())

 protected:
  void OnStarted() override;
};

// A holder of a style id and a language id set in object templates; nothing reads them here.
class UIStyleComponent : public engine::Component {
 public:
  std::string m_styleID;
  std::string m_languageID;

  BOOST_DESCRIBE_CLASS(UIStyleComponent, (engine::Component), (m_styleID, m_languageID), (), ())
};

}  // namespace ui

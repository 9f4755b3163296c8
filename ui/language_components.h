#pragma once
// Scene components that keep a UI text in the current language: its text (LanguageComponent), its font
// named by a language key (LanguageFontComponent), or one of two fonts for traditional or simplified
// Chinese (FontChooserComponent). Each fills its text on start and again on every language switch.

#include <boost/describe/class.hpp>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_graphic.h"
#include "ui/language.h"

namespace ui {

class LanguageComponent : public engine::Component {
 public:
  std::string languageKey;
  engine::Ref<engine::Text> m_text;  // when unset, the text on the same object

  void Init();
  void ResetLanguage();
  void OnChangeLanguage(SystemLanguage) { ResetLanguage(); }

  BOOST_DESCRIBE_CLASS(LanguageComponent, (engine::Component), (languageKey), (), ())

 protected:
  void OnStarted() override;
  void OnDestroyed() override;
};

class LanguageFontComponent : public engine::Component {
 public:
  std::string languageFontKey = "FontData/Font/Normal";
  engine::Ref<engine::Text> m_text;

  void Init();
  void ResetLanguage();
  void OnChangeLanguage(SystemLanguage) { ResetLanguage(); }

  BOOST_DESCRIBE_CLASS(LanguageFontComponent, (engine::Component), (languageFontKey), (), ())

 protected:
  void OnStarted() override;
  void OnDestroyed() override;
};

class FontChooserComponent : public engine::Component {
 public:
  std::string m_Traditional;  // font resource names
  std::string m_Simplified;
  engine::Ref<engine::Text> m_text;

  void ResetLanguage();
  void OnChangeLanguage(SystemLanguage) { ResetLanguage(); }

  BOOST_DESCRIBE_CLASS(FontChooserComponent, (engine::Component), (m_Traditional, m_Simplified), (), ())

 protected:
  void OnStarted() override;
  void OnDestroyed() override;
};

}  // namespace ui

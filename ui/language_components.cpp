/*
 * Keeps a text component's content or font in step with the current language. The three components
 * share one course: on start they take the text on their own object if none was set, fill it, and
 * subscribe to LanguageManager::OnChangeLanguage; on destruction they unsubscribe. The change
 * handlers ignore the language passed to them and fill again through LanguageManager, which has
 * already switched by then. Exceptions raised while filling are logged here and do not reach the
 * event or the start call.
 */
#include "ui/language_components.h"

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "resources/resource_manager.h"
#include "ui/language_manager.h"

namespace ui {

namespace {

// A template because the three components have no common base that declares m_text. A text
// assigned beforehand is kept.
template <class C>
void TakeOwnText(C& c) {
  if (!c.m_text) c.m_text = c.Owner().template GetComponent<engine::Text>();
}

// Accepts an unset reference, since the error being logged may be the missing text itself.
std::string Describe(const engine::Ref<engine::Text>& text) {
  return text ? text->Owner().Name() + " (engine::Text)" : std::string("null");
}

}  // namespace

// ---- LanguageComponent

void LanguageComponent::OnStarted() {
  TakeOwnText(*this);
  Init();
}

void LanguageComponent::Init() {
  ResetLanguage();
  LanguageManager::OnChangeLanguage.Add<&LanguageComponent::OnChangeLanguage>(this, Life());
}

void LanguageComponent::OnDestroyed() { LanguageManager::OnChangeLanguage.Remove<&LanguageComponent::OnChangeLanguage>(this); }

void LanguageComponent::ResetLanguage() {
  // Without a key the text stays as it was authored.
  if (languageKey.empty()) return;
  try {
    std::optional<std::string> text = LanguageManager::GetContentByKey(languageKey);
    // Null means that the lookup failed. An unknown key arrives as an empty string instead, so it
    // passes here and blanks the text.
    if (!text) throw engine::Exception("no text for " + languageKey);
    if (!m_text) throw engine::Exception("no text component");
    // Turns the two characters backslash and n from the table into a real line break. With `a\nb`
    // the match is at 1, the text shrinks to three characters and the search resumes at 2, just
    // past the inserted break.
    for (std::size_t at = text->find("\\n"); at != std::string::npos; at = text->find("\\n", at + 1))
      text->replace(at, 2, "\n");
    m_text->text = std::move(*text);
  } catch (const std::exception& e) {
    engine::Debug::LogError("设置语言出错！m_text：" + Describe(m_text) + "\n" + engine::ExceptionText(e));
  }
}

// ---- LanguageFontComponent

void LanguageFontComponent::OnStarted() {
  TakeOwnText(*this);
  Init();
}

void LanguageFontComponent::Init() {
  ResetLanguage();
  LanguageManager::OnChangeLanguage.Add<&LanguageFontComponent::OnChangeLanguage>(this, Life());
}

void LanguageFontComponent::OnDestroyed() {
  LanguageManager::OnChangeLanguage.Remove<&LanguageFontComponent::OnChangeLanguage>(this);
}

void LanguageFontComponent::ResetLanguage() {
  try {
    std::optional<std::string> name = LanguageManager::GetContentByKey(languageFontKey);
    // The font's resource name is itself a language text, so an unknown key shows up here as an
    // empty name.
    if (!name || name->empty()) throw engine::Exception("no font name under " + languageFontKey);
    auto font = res::ResourceManager::Load<engine::Font>(*name);
    if (!font) throw engine::Exception("no font asset " + *name);
    if (!m_text) throw engine::Exception("no text component");
    // Assigned last, so a failure above leaves the current font in place.
    m_text->fontAsset = std::move(font);
  } catch (const std::exception& e) {
    engine::Debug::LogError("设置语言出错！m_text：" + languageFontKey + "\n" + engine::ExceptionText(e));
  }
}

// ---- FontChooserComponent

void FontChooserComponent::OnStarted() {
  TakeOwnText(*this);
  ResetLanguage();
  LanguageManager::OnChangeLanguage.Add<&FontChooserComponent::OnChangeLanguage>(this, Life());
}

void FontChooserComponent::OnDestroyed() {
  LanguageManager::OnChangeLanguage.Remove<&FontChooserComponent::OnChangeLanguage>(this);
}

void FontChooserComponent::ResetLanguage() {
  if (!m_text) return;
  const std::string& name =
      LanguageManager::CurrentLanguage() == SystemLanguage::ChineseTraditional ? m_Traditional : m_Simplified;
  try {
    // An empty name clears the font rather than keeping the previous one.
    m_text->fontAsset = name.empty() ? nullptr : res::ResourceManager::Load<engine::Font>(name);
  } catch (const std::exception& e) {
    engine::Debug::LogError("设置语言出错！m_text：" + name + "\n" + engine::ExceptionText(e));
  }
}

}  // namespace ui

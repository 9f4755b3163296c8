/*
 * Turns packaged texts into word lists and uses them in two components. Each list is loaded, its
 * resource reference given back, and the copy cut by SplitWords. MaskWord builds a matcher from
 * its list on start and runs it on each value the input field reports. RandomString keeps its
 * lists in a map by resource name and draws from them on request. A check does nothing until
 * LoadWords has succeeded, and a draw gives none until InitData has filled the map.
 */
#include "ui/mask_word.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "resources/resource_manager.h"
#include "ui/language_manager.h"

namespace ui {

// The result always has at least one piece. Empty pieces are kept: "a,,b," cut at "," gives "a",
// "", "b" and "".
std::vector<std::string> SplitWords(std::string_view text, std::string_view separator) {
  std::vector<std::string> words;
  if (separator.empty()) {
    words.emplace_back(text);
    return words;
  }
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
    words.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  words.emplace_back(text.substr(from));
  return words;
}

namespace {

// Loads a packaged text and gives its reference back at once: the words are copied out.
std::optional<std::string> LoadAndRelease(const std::string& name) {
  std::optional<std::string> text = res::ResourceManager::LoadText(name);
  if (text) res::ResourceManager::DestoryAssetsCounter(name, 1);
  return text;
}

}  // namespace

// ---- MaskWord

void MaskWord::OnStarted() {
  if (auto field = Owner().GetComponent<engine::InputField>()) {
    field->onValueChanged.Add<&MaskWord::OnValueChanged>(this, Life());
    inputField = field;
  }
  LoadWords();
}

void MaskWord::OnDestroyed() {
  if (inputField) inputField->onValueChanged.Remove<&MaskWord::OnValueChanged>(this);
}

bool MaskWord::LoadWords() {
  if (textName.empty()) {
    engine::Debug::LogError("MaskWord textName error = " + textName);
    return false;
  }
  std::optional<std::string> text = LoadAndRelease(textName);
  // After a failed load, the list and matcher of an earlier successful one stay in use.
  if (!text) return false;  // the facade has said why
  std::vector<std::string> words = SplitWords(*text, splitChar);
  // Line ends are no part of a word, whichever line-end style the list was written with.
  for (auto& w : words) std::erase_if(w, [](char c) { return c == '\r' || c == '\n'; });
  // FirstContained answers with an index that OnValueChanged looks up in SentiWords, so both must
  // come from the same words in the same order. The matcher is built before the move, which takes
  // the strings out of `words`.
  matcher_ = WordMatcher(words);
  SentiWords = std::move(words);
  return true;
}

void MaskWord::OnValueChanged(const std::string& t) {
  // Empty text leaves here, so a notification caused by the clearing below would not start another
  // search.
  if (!SentiWords || !LanguageManager::CurrentLanguageIsChinese() || t.empty()) return;
  const std::optional<std::size_t> hit = matcher_.FirstContained(t);
  if (!hit) return;
  engine::Debug::Log("包含敏感词汇:" + (*SentiWords)[*hit] + ",需要进行替换");
  if (inputField) inputField->SetText("");
  if (!callBack.Empty()) callBack(true);
}

// ---- RandomString

void RandomString::Init(std::vector<std::string> l_subStringList, std::string l_splitChar) {
  subStringList = std::move(l_subStringList);
  splitChar = std::move(l_splitChar);
  InitData();
}

void RandomString::InitData() {
  if (!subStringList) return;
  // Starts a new map, so a second call drops the lists loaded earlier.
  subStringsData.emplace();
  for (const std::string& name : *subStringList) {
    // A text that does not load becomes a list holding one empty word; drawing from it adds
    // nothing visible, but still makes the result a string rather than none.
    std::vector<std::string> words = SplitWords(LoadAndRelease(name).value_or(""), splitChar);
    if (!subStringsData->emplace(name, std::move(words)).second)
      throw engine::Exception("RandomString: the word list " + name + " is named twice");
  }
}

std::string RandomString::GetSubString(std::span<const std::string> data) {
  if (data.empty()) return {};
  return data[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(data.size())))];
}

std::optional<std::string> RandomString::GetRandomResult(std::span<const std::string> l_subStringList,
                                                         std::span<const std::string> l_addChar) const {
  if (!subStringsData || subStringsData->empty()) return std::nullopt;
  std::optional<std::string> result;
  for (std::size_t i = 0; i < l_subStringList.size(); ++i) {
    engine::Debug::Log("l_subStringList==" + l_subStringList[i]);
    if (auto it = subStringsData->find(l_subStringList[i]); it != subStringsData->end())
      result = result.value_or("") + GetSubString(it->second);
    // The separator is added even when its list was not found. Lists A and B with the separators
    // "-" and "NoValue" give a word of A, "-" and a word of B.
    if (i < l_addChar.size() && l_addChar[i] != c_noValue) result = result.value_or("") + l_addChar[i];
  }
  engine::Debug::LogWarning(result.value_or(""));
  return result;
}

}  // namespace ui

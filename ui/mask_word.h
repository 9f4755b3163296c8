#pragma once
// Word-list components on packaged text resources. MaskWord empties a text input field as soon as its text
// contains a word of a sensitive-word list (only while the language is a Chinese one). RandomString draws one
// word from each of several lists, with separators between them: a random player name, for example.
// MaskWordMakeTool (ui/mask_word_make_tool.h) rewrites a list one word a line for the editor.

#include <boost/describe/class.hpp>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_controls.h"
#include "ui/word_matcher.h"

namespace ui {

// Splits `text` at every `separator` (a separator of several bytes, so one UTF-8 character, is fine); an
// empty separator gives the whole text as one piece.
std::vector<std::string> SplitWords(std::string_view text, std::string_view separator);

class MaskWord : public engine::Component {
 public:
  std::string splitChar = ",";  // one character, the separator of the word list
  std::string textName;         // resource name of the word list
  std::optional<std::vector<std::string>> SentiWords;  // none until loaded
  engine::Ref<engine::InputField> inputField;
  engine::CallBackOf<bool> callBack;

  // `callBack` becomes exactly `l_callBack`; any earlier one is dropped.
  void Init(engine::CallBackOf<bool> l_callBack) { callBack = std::move(l_callBack); }
  // Loads the list now (start does this); words lose their line ends. False, with an error, when it cannot.
  bool LoadWords();
  void OnValueChanged(const std::string& t);

  BOOST_DESCRIBE_CLASS(MaskWord, (engine::Component), (splitChar, textName), (), ())

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  WordMatcher matcher_;
};

class RandomString : public engine::Component {
 public:
  static constexpr std::string_view c_noValue = "NoValue";  // a separator that adds nothing

  std::optional<std::vector<std::string>> subStringList;  // resource names of the word lists
  std::string splitChar = ",";
  std::optional<std::map<std::string, std::vector<std::string>, std::less<>>> subStringsData;

  void Init(std::vector<std::string> l_subStringList, std::string l_splitChar);
  // Loads every list; a name given twice throws engine::Exception (the lists before it stay loaded).
  void InitData();
  // One random word of each named list, each followed by its separator; none when nothing was appended.
  std::optional<std::string> GetRandomResult(std::span<const std::string> l_subStringList,
                                             std::span<const std::string> l_addChar) const;
  static std::string GetSubString(std::span<const std::string> data);

  BOOST_DESCRIBE_CLASS(RandomString, (engine::Component), (splitChar), (), ())
};

}  // namespace ui

#pragma once
// Finds which words of a list occur in a text, answering the one that comes first in the list (not the one
// that occurs first in the text). The words are kept in a hash set per length, so a check looks up each text
// position once per distinct word length instead of searching the text once per word. Empty words never match.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

class WordMatcher {
 public:
  WordMatcher() = default;
  explicit WordMatcher(std::span<const std::string> words);
  WordMatcher(const WordMatcher&) = delete;  // the index points into words_
  WordMatcher& operator=(const WordMatcher&) = delete;
  WordMatcher(WordMatcher&&) = default;
  WordMatcher& operator=(WordMatcher&&) = default;

  // Index in the list of the first word contained in `text` (ordinal, case-sensitive), if any.
  std::optional<std::size_t> FirstContained(std::string_view text) const;
  bool Empty() const { return index_.empty(); }

 private:
  std::vector<std::string> words_;
  std::unordered_map<std::string_view, std::size_t> index_;  // word -> lowest list index
  std::vector<std::size_t> lengths_;                         // distinct word lengths, ascending
};

}  // namespace ui

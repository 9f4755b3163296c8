/*
 * Indexes a word list once, then tests each text position against the distinct word lengths
 * through one hash map.
 */
#include "ui/word_matcher.h"

#include <algorithm>

namespace ui {

WordMatcher::WordMatcher(std::span<const std::string> words) : words_(words.begin(), words.end()) {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    // The keys are views into `words_`, which must not change once indexed.
    const std::string_view w = words_[i];
    if (w.empty()) continue;
    if (index_.emplace(w, i).second) lengths_.push_back(w.size());  // emplace keeps the earlier index
  }
  std::sort(lengths_.begin(), lengths_.end());
  lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
}

// For words "ab", "b" and text "xbab", position 1 finds index 1, then position 2 finds index 0,
// the answer.
std::optional<std::size_t> WordMatcher::FirstContained(std::string_view text) const {
  std::optional<std::size_t> best;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::size_t room = text.size() - at;
    for (std::size_t len : lengths_) {
      // Lengths ascend, so the rest cannot fit either.
      if (len > room) break;
      auto it = index_.find(text.substr(at, len));
      if (it != index_.end() && (!best || it->second < *best)) {
        best = it->second;
        if (*best == 0) return best;  // nothing comes before the first word
      }
    }
  }
  return best;
}

}  // namespace ui

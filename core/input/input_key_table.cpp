/*
 * Interns key texts both ways: a deque gives the text of a number, and a map of views into that
 * deque gives the number of a text.
 */
#include "core/input/input_key_table.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace core {
namespace {

struct Table {
  std::deque<std::string> texts{std::string()};  // by number; 0 is kNone. A deque: texts never move
  std::unordered_map<std::string_view, InputKeyTable::Id> ids;
};

Table& Keys() {
  static Table table;
  return table;
}

}  // namespace

InputKeyTable::Id InputKeyTable::Intern(std::string_view key) {
  auto& t = Keys();
  if (auto it = t.ids.find(key); it != t.ids.end()) return it->second;
  // The number is the index the text is about to take; slot 0 is filled from the start, so the
  // first key gets 1.
  const auto id = static_cast<Id>(t.texts.size());
  const std::string& text = t.texts.emplace_back(key);
  // The map keeps a view, so it must be of the deque's copy: the caller's text may be gone after
  // this call.
  t.ids.emplace(text, id);
  return id;
}

InputKeyTable::Id InputKeyTable::Find(std::string_view key) {
  auto& t = Keys();
  auto it = t.ids.find(key);
  return it == t.ids.end() ? kNone : it->second;
}

std::string_view InputKeyTable::Text(Id id) {
  auto& t = Keys();
  return id < t.texts.size() ? std::string_view(t.texts[id]) : std::string_view();
}

}  // namespace core

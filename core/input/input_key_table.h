#pragma once
// InputKeyTable: the event keys of the input bus, interned. A key text gets a small number the first time it
// is seen and keeps it for the life of the process, so a dispatch finds its listeners by number (an event
// computes and interns its key once, then every dispatch of it costs no hashing, comparing or copying of
// text). The texts never move: a key's string_view stays valid while listeners add keys or dispatch others.
//
// Entries are never removed (a removed listener leaves its key's number behind, unused); the table grows with
// the distinct keys seen, which are the UI's and those of the recordings played. Main thread only, as the bus.

#include <cstdint>
#include <string_view>

namespace core {

class InputKeyTable {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = 0;  // no key has it

  // The key's number, entering it when new.
  static Id Intern(std::string_view key);
  // The key's number, or kNone when it was never entered.
  static Id Find(std::string_view key);
  // The text of a number Intern gave.
  static std::string_view Text(Id id);
};

}  // namespace core

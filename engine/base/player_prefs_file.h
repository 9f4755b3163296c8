#pragma once
// The text form of the player preferences, apart from the store so it can be tested on its own.
//
//   {
//     "AppMode": {"t": "s", "v": "Release"},
//     "KeySoundOpen": {"t": "i", "v": 1},
//     "Volume": {"t": "f", "v": 0.8}
//   }
//
// Keys are written in sorted order, one a line, so files diff well. Floats are written in their
// shortest exact form; the values JSON has no number for are the strings "NaN", "Infinity" and
// "-Infinity". Texts are kept byte for byte, invalid UTF-8 included.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One stored value; the alternative is the key's type.
using PrefValue = std::variant<std::string, int, float>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

struct PrefParseResult {
  PrefMap values;                     // every entry that could be read
  std::vector<std::string> skipped;   // keys whose entries could not be read
  std::string error;                  // not empty: the text as a whole is unreadable, `values` is empty
};

PrefParseResult ParsePlayerPrefs(std::string_view text);
std::string SerializePlayerPrefs(const PrefMap& values);

}  // namespace engine

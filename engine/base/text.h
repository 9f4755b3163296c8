#pragma once
// Small text helpers shared by every layer: ASCII lower case (resource names and keys are matched without
// regard to ASCII letter case; other bytes are left alone), a text's bytes, a transparent hash so that maps
// keyed by std::string are looked up by std::string_view without building a string, and the characters of a
// UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `s` with the ASCII letters A-Z lowered.
inline std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The bytes of a text, without copying.
inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// For std::unordered_map<std::string, V, TextHash, std::equal_to<>>.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The byte length of the UTF-8 character that starts at `s[0]` (1 for a byte that starts no well-formed
// character, so that any text splits into pieces that join back to it).
inline std::size_t Utf8CharLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  return n;
}

// The characters of a UTF-8 text, each as the bytes that spell it.
inline std::vector<std::string_view> Utf8Chars(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    std::size_t n = Utf8CharLength(s);
    out.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return out;
}

}  // namespace engine

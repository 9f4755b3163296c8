/*
 * Turns readable text into bytes for tests and prints bytes as spaced lower-case pairs, a form
 * that Hex reads back unchanged.
 */
#pragma once
// Helpers of the peer stack's tests: byte vectors from hexadecimal text and back.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace peernet_test {

inline std::vector<std::uint8_t> Hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  // The first digit of a pair, or -1 when none is waiting. Separators do not reset it, so "a b"
  // gives 0xab, and an unpaired last digit is dropped.
  int hi = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;  // spaces and separators
    if (hi < 0) hi = v;
    else {
      out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
  static constexpr char k[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) s.push_back(' ');
    s.push_back(k[bytes[i] >> 4]);
    s.push_back(k[bytes[i] & 15]);
  }
  return s;
}

// Takes the characters themselves, so "01" gives two bytes, not one.
inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace peernet_test

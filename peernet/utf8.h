#pragma once
// UTF-8 helpers for the wire's texts. The peer counts text lengths in 16-bit code units (a character
// outside the basic plane counts 2) and decodes received bytes leniently: every ill-formed sequence
// becomes U+FFFD, one per maximal ill-formed subpart, so a hostile byte run still yields valid text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace peernet::utf8 {

// Decodes `bytes` as UTF-8, replacing ill-formed sequences with U+FFFD; the result is valid UTF-8.
std::string Decode(std::span<const std::uint8_t> bytes);

// The number of UTF-16 code units of the decoded text of `bytes` (ill-formed parts count 1 each).
std::size_t Utf16Length(std::span<const std::uint8_t> bytes);
inline std::size_t Utf16Length(std::string_view text) {
  return Utf16Length({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The first `maxUnits` UTF-16 code units of `text` (decoded leniently). A character of two units that
// does not fit whole leaves a lone half behind, which encodes as U+FFFD.
std::string Truncate(std::string_view text, std::size_t maxUnits);

// Appends the UTF-8 form of one code point.
void Append(std::string& out, char32_t cp);

}  // namespace peernet::utf8

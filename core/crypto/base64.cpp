/*
 * Converts between bytes and Base64 text, three bytes to four characters. Both directions pack a
 * group into a 24-bit integer and cut it up again by shifts. The decode table is built from the
 * encoding alphabet at compile time, so the two cannot drift apart.
 */
#include "core/crypto/base64.h"

#include "core/data/data_error.h"

#include <array>

namespace core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character code to its 6-bit value. Unlisted codes hold -1, because 0 is the valid value
// of 'A'; this is why the entries are signed.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // For "Man" v is 0x4D616E; its top six bits are 19, giving 'T', and the whole group becomes
    // "TWFu".
    std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // One byte fills two characters, the second padded with zero bits: 0x4D becomes "TQ==".
    std::uint32_t v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
  // White space is tolerated between groups, as the usual decoders do; everything else must be exact.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean += c;
  }
  // Checked after white space is dropped, so line breaks do not count. Empty text passes and gives
  // no bytes.
  if (clean.size() % 4 != 0) throw DataError("The input is not a valid Base-64 string: wrong length");
  std::vector<std::uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    bool last = i + 4 == clean.size();
    int pad = 0;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = clean[i + k];
      if (c == '=') {
        // Padding only at the end of the last group, and at most two characters of it.
        if (!last || k < 2) throw DataError("The input is not a valid Base-64 string: misplaced padding");
        ++pad;
        // Padding still shifts, so the real bits end up where a full group has them.
        v <<= 6;
        continue;
      }
      if (pad > 0) throw DataError("The input is not a valid Base-64 string: data after padding");
      int d = kDecode[static_cast<unsigned char>(c)];
      if (d < 0) throw DataError("The input is not a valid Base-64 string: bad character");
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    // Each '=' drops one byte: "TQ==" gives v = 0x4D0000 with pad 2, so only 0x4D is stored.
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace core

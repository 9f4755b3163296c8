#include "peernet/utf8.h"

namespace peernet::utf8 {
namespace {

// One step of the decoder: the code point at `i` and its length in bytes. An ill-formed subpart gives
// U+FFFD and the length of that maximal subpart (at least 1), the replacement the Unicode standard
// recommends.
struct Step {
  char32_t cp;
  std::size_t length;
};

Step Next(std::span<const std::uint8_t> s, std::size_t i) {
  const std::uint8_t b0 = s[i];
  if (b0 < 0x80) return {b0, 1};
  int need = 0;
  char32_t cp = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // the range allowed for the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0xFFFD, 1};
  }
  std::size_t len = 1;
  for (int k = 0; k < need; ++k) {
    if (i + len >= s.size()) return {0xFFFD, len};
    const std::uint8_t b = s[i + len];
    const std::uint8_t min = k == 0 ? lo : 0x80;
    const std::uint8_t max = k == 0 ? hi : 0xBF;
    if (b < min || b > max) return {0xFFFD, len};
    cp = (cp << 6) | (b & 0x3F);
    ++len;
  }
  return {cp, len};
}

}  // namespace

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Decode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII are by far the common case: copy them straight.
    std::size_t j = i;
    while (j < bytes.size() && bytes[j] < 0x80) ++j;
    out.append(reinterpret_cast<const char*>(bytes.data()) + i, j - i);
    i = j;
    if (i >= bytes.size()) break;
    Step st = Next(bytes, i);
    if (st.cp == 0xFFFD) {
      Append(out, 0xFFFD);  // also the well-formed U+FFFD itself: the same bytes
    } else {
      out.append(reinterpret_cast<const char*>(bytes.data()) + i, st.length);
    }
    i += st.length;
  }
  return out;
}

std::size_t Utf16Length(std::span<const std::uint8_t> bytes) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    Step st = Next(bytes, i);
    units += st.cp >= 0x10000 ? 2 : 1;
    i += st.length;
  }
  return units;
}

std::string Truncate(std::string_view text, std::size_t maxUnits) {
  std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  std::string out;
  std::size_t units = 0;
  for (std::size_t i = 0; i < bytes.size() && units < maxUnits;) {
    Step st = Next(bytes, i);
    if (st.cp >= 0x10000) {
      if (units + 2 > maxUnits) {
        Append(out, 0xFFFD);  // the lone high half left by the cut
        break;
      }
      units += 2;
    } else {
      units += 1;
    }
    if (st.cp == 0xFFFD)
      Append(out, 0xFFFD);
    else
      out.append(text.data() + i, st.length);
    i += st.length;
  }
  return out;
}

}  // namespace peernet::utf8

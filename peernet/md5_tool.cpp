/*
 * Computes MD5 over raw bytes, texts and strings framed as a binary record, giving the digest as
 * hexadecimal text or folded into a 32-bit number, and converts texts between UTF-8 and UTF-16.
 * Texts pass through utf8::Decode before they are hashed or converted. The functions share no
 * state. Results depend on the exact bytes, so a change to the record layout or to the digit rule
 * changes the hashes.
 */
#include "peernet/md5_tool.h"

#include <stdexcept>

#include "engine/base/log.h"
#include "peernet/crypto.h"
#include "peernet/utf8.h"

namespace peernet {
namespace {

void PutLe32(std::vector<std::uint8_t>& out, std::int32_t v) {
  // Shifting the unsigned value yields the two's complement bytes: -1 becomes FF FF FF FF and 1
  // becomes 01 00 00 00.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> MD5Tool::Object2Bytes(std::string_view obj) {
  const std::string text = utf8::Decode(crypto::AsBytes(obj));
  std::vector<std::uint8_t> out;
  // 17 bytes of header, then up to 10 for the string record's tag, id and length (1 + 4 + 5), the
  // text and the end byte.
  out.reserve(17 + 10 + text.size() + 1);
  out.push_back(0x00);  // serialization header: root id 1, header id -1, version 1.0
  PutLe32(out, 1);
  PutLe32(out, -1);
  PutLe32(out, 1);
  PutLe32(out, 0);
  out.push_back(0x06);  // a string object with id 1
  PutLe32(out, 1);
  std::uint64_t len = text.size();
  // Low seven bits first, with the high bit set while more follow: a length of 300 is written as
  // AC 02. The test comes last so that a length of 0 still writes one 00 byte.
  do {
    std::uint8_t b = len & 0x7F;
    len >>= 7;
    if (len != 0) b |= 0x80;
    out.push_back(b);
  } while (len != 0);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0x0B);  // message end
  return out;
}

std::string MD5Tool::GetMD5(std::span<const std::uint8_t> data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : crypto::Md5(data)) {
    // Dropping the zero makes the text 16 to 32 characters long, and it can't be split back into
    // bytes: 01 02 and 12 both contribute "12" or less padding would suggest.
    if (b >= 16) out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string MD5Tool::GetObjectMD5(std::optional<std::string_view> obj) {
  // Only the null object ends here; an empty string is framed and hashed like any other.
  if (!obj) {
    engine::Debug::LogError("obj is Null !");
    return {};
  }
  return GetMD5(Object2Bytes(*obj));
}

std::int32_t MD5Tool::GetHashMD5(std::span<const std::uint8_t> data) {
  const auto d = crypto::Md5(data);
  std::uint32_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    // Uses digest bytes 0 to 5. A term can reach 1020, so it may carry into the next byte. Bytes
    // 1, 2, 3, 4, 5, 6 give the terms 7, 11, 15, 19 and the sum 0x130F0B07.
    const std::uint32_t term = 2u * d[i] + d[i + 1] + d[i + 2];
    sum += term << (8 * i);
  }
  return static_cast<std::int32_t>(sum);
}

std::int32_t MD5Tool::GetObjectMD5Hash(std::string_view obj) { return GetHashMD5(Object2Bytes(obj)); }

std::int32_t MD5Tool::GetStringToHash(std::string_view content) {
  // Hashes the bare text without the records, unlike GetObjectMD5Hash.
  return GetHashMD5(crypto::AsBytes(utf8::Decode(crypto::AsBytes(content))));
}

std::vector<std::uint8_t> StringBytesConverter::ConvertToBytes(std::string_view str) {
  const std::string text = utf8::Decode(crypto::AsBytes(str));
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 2);
  auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  // The text is well-formed UTF-8 now, so a plain decode suffices.
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    std::uint32_t cp;
    std::size_t n;
    if (b0 < 0x80) { cp = b0; n = 1; }
    else if (b0 < 0xE0) { cp = b0 & 0x1F; n = 2; }
    else if (b0 < 0xF0) { cp = b0 & 0x0F; n = 3; }
    else { cp = b0 & 0x07; n = 4; }
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
      // DE00, stored as 3D D8 00 DE.
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

std::string StringBytesConverter::ConvertToString(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) throw std::invalid_argument("ConvertToString: an odd number of bytes");
  std::string out;
  const std::size_t n = bytes.size() / 2;
  auto at = [&](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t u = at(i);
    // The bound is tested before at(i + 1) reads the next unit. A valid pair uses up two units,
    // hence the extra step of i below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && at(i + 1) >= 0xDC00 && at(i + 1) <= 0xDFFF) {
      utf8::Append(out, 0x10000 + ((u - 0xD800) << 10) + (at(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8::Append(out, 0xFFFD);
    } else {
      utf8::Append(out, u);
    }
  }
  return out;
}

}  // namespace peernet

#pragma once
// MD5Tool: MD5 digests of texts, bytes and objects, as text or folded into a 32-bit number.
//
// This is the peer stack's own MD5 helper; the framework core has another with a different object form.
// Here an object's bytes are the binary record form of a single string that the login's password hash
// has always been computed over (header record, string record, end record); only strings are passed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace peernet {

class MD5Tool {
 public:
  // Header record 00 + LE int32 1, -1, 1, 0; string record 06 + LE int32 1 + 7-bit varint of the UTF-8
  // length + the UTF-8 bytes; end record 0B.
  static std::vector<std::uint8_t> Object2Bytes(std::string_view obj);
  // Each digest byte in lower-case hexadecimal without a leading zero (0x0A gives "a"), concatenated.
  static std::string GetMD5(std::span<const std::uint8_t> data);
  // An empty optional is the null object: logs "obj is Null !" as an error and gives "".
  static std::string GetObjectMD5(std::optional<std::string_view> obj);
  // Σ i=0..3 of (2·d[i] + d[i+1] + d[i+2]) << 8i, wrapping in 32 bits.
  static std::int32_t GetHashMD5(std::span<const std::uint8_t> data);
  static std::int32_t GetObjectMD5Hash(std::string_view obj);
  static std::int32_t GetStringToHash(std::string_view content);
};

// A text to its raw UTF-16 little-endian code units and back (no byte-order mark, no terminator).
class StringBytesConverter {
 public:
  static std::vector<std::uint8_t> ConvertToBytes(std::string_view str);
  // An odd number of bytes throws std::invalid_argument; a lone surrogate becomes U+FFFD.
  static std::string ConvertToString(std::span<const std::uint8_t> bytes);
};

}  // namespace peernet

#pragma once
// MD5 digests in the text forms that stored check sums and peers compare against.
//
// Renderings of the 16 digest bytes:
//  - upper hex: 32 upper-case hex digits;
//  - short hex: each byte in lower-case hex *without* its leading zero ("1" for 01), 16 to 32 characters.
//    Different digests can render alike; the form is kept because stored values and logins use it;
//  - Base64: 24 characters ending in "==";
//  - folded integer: sum over i = 0..3 of (2*d[i] + d[i+1] + d[i+2]) << 8*i, wrapping at 32 bits.
//
// All functions are stateless and safe on any thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/text.h"

namespace core {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest ComputeMd5(std::span<const std::uint8_t> bytes);
using engine::AsBytes;

std::string UpperHex(const Md5Digest& d);
std::string ShortHex(const Md5Digest& d);
std::int32_t FoldedInt(const Md5Digest& d);

class MD5Tool {
 public:
  static std::string GetMD5FromString(std::string_view text);      // upper hex of the UTF-8 bytes
  static std::string GetMD5(std::span<const std::uint8_t> bytes);   // short hex
  static std::string GetFileMD5(const std::filesystem::path& path); // short hex; "" when there is no file
  // Short hex of the object's serialised buffer; a null object logs "obj is Null !" and gives "".
  static std::string GetObjectMD5(std::optional<std::string_view> obj);
  static std::int32_t GetHashMD5(std::span<const std::uint8_t> bytes);
  // The platform's default text encoding is UTF-8 here, so these equal MD5Utils::GetStringToHash.
  static std::int32_t GetStringToHash(std::string_view text);
  static std::int32_t ToHash(std::string_view text);
};

class MD5Utils {
 public:
  static std::string GetObjectMD5(std::optional<std::string_view> obj);
  // The object as the platform's standard object serialiser writes it (binary record format), for a text:
  // the header record, a string record and the end record, followed by zero bytes up to the capacity of the
  // growable buffer it was written into (256, 512, 1024, ... bytes). Only texts are ever hashed this way.
  static std::vector<std::uint8_t> Object2Bytes(std::string_view text);
  static std::string GetMD5(std::span<const std::uint8_t> bytes);
  static std::string GetMD5Base64(std::span<const std::uint8_t> bytes);
  static std::int32_t GetHashMD5(std::span<const std::uint8_t> bytes);
  static std::int32_t GetObjectMD5Hash(std::optional<std::string_view> obj);
  static std::int32_t GetStringToHash(std::string_view text);
};

}  // namespace core

/*
 * Computes MD5 digests through OpenSSL and turns them into the strings and integers that callers
 * compare. The hashing entry points end in ComputeMd5 followed by one rendering; they differ in
 * where the bytes come from: given directly, from a text, from a file, or from a text wrapped in a
 * record layout. The two classes overlap and share the same free functions, so a change to a
 * rendering reaches both.
 */
#include "core/crypto/md5.h"

#include "core/crypto/base64.h"
#include "engine/base/log.h"
#include "platform/openssl.h"

#include <openssl/evp.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace core {

Md5Digest ComputeMd5(std::span<const std::uint8_t> bytes) {
  platform::UseOpenSsl();
  Md5Digest d{};
  unsigned int len = 0;
  // EVP_Digest reports success as 1. The length is compared too, so a digest that did not fill all
  // 16 bytes is never returned.
  if (EVP_Digest(bytes.data(), bytes.size(), d.data(), &len, EVP_md5(), nullptr) != 1 || len != d.size()) {
    throw std::runtime_error("MD5 digest failed");
  }
  return d;
}

std::string UpperHex(const Md5Digest& d) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(32);
  for (auto b : d) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string ShortHex(const Md5Digest& d) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (auto b : d) {
    // Only a zero high digit is dropped; the low one is always written, so 00 gives "0". The bytes
    // 01 23 and 12 03 both give "123", so the text cannot be split back into bytes.
    if (b >> 4) out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::int32_t FoldedInt(const Md5Digest& d) {
  std::uint32_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    // A term can reach 4 * 255 = 1020 and so carry into the next byte, which is why the terms are
    // added and not or-ed; unsigned arithmetic makes the wrap well defined. Only d[0] to d[5]
    // count. With 1, 2, 3, 4, 5, 6 there, the terms are 7, 11, 15 and 19, and the sum is
    // 0x130F0B07.
    std::uint32_t term = 2u * d[i] + d[i + 1] + d[i + 2];
    sum += term << (8 * i);
  }
  return static_cast<std::int32_t>(sum);
}

// ---- MD5Tool ----

std::string MD5Tool::GetMD5FromString(std::string_view text) { return UpperHex(ComputeMd5(AsBytes(text))); }

std::string MD5Tool::GetMD5(std::span<const std::uint8_t> bytes) { return ShortHex(ComputeMd5(bytes)); }

std::string MD5Tool::GetFileMD5(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as no file instead of
  // throwing. A directory ends here too.
  if (!std::filesystem::is_regular_file(path, ec)) return "";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Gone between the check and the open: the same answer as a missing file, with a note.
    engine::Debug::Log("Could not find file '" + path.string() + "'");
    return "";
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("read failed: " + path.string());
  return GetMD5(bytes);
}

std::string MD5Tool::GetObjectMD5(std::optional<std::string_view> obj) { return MD5Utils::GetObjectMD5(obj); }

std::int32_t MD5Tool::GetHashMD5(std::span<const std::uint8_t> bytes) { return FoldedInt(ComputeMd5(bytes)); }

std::int32_t MD5Tool::GetStringToHash(std::string_view text) { return FoldedInt(ComputeMd5(AsBytes(text))); }

std::int32_t MD5Tool::ToHash(std::string_view text) { return GetStringToHash(text); }

// ---- MD5Utils ----

namespace {

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  // Low byte first on any host: 1 becomes 01 00 00 00 and -1 becomes FF FF FF FF.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// The record format's string length: 7 bits a byte, low bits first, high bit set on all but the last.
void PutLengthPrefix(std::vector<std::uint8_t>& out, std::size_t length) {
  auto v = static_cast<std::uint32_t>(length);
  // A length of 300 (0x12C) writes AC, its low seven bits with the high bit set, then 300 >> 7 = 2
  // as the last byte. Zero skips the loop and still writes one byte.
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::vector<std::uint8_t> MD5Utils::Object2Bytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(32 + text.size());
  // Serialization header: record type 0, root id 1, header id -1, version 1.0.
  out.push_back(0);
  PutInt32(out, 1);
  PutInt32(out, -1);
  PutInt32(out, 1);
  PutInt32(out, 0);
  // BinaryObjectString: record type 6, object id 1, the length-prefixed UTF-8 text.
  out.push_back(6);
  PutInt32(out, 1);
  PutLengthPrefix(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
  // MessageEnd.
  out.push_back(11);
  // The hashed bytes are the whole buffer: it grew from 256 by doubling, since the serialiser writes at
  // most 256 bytes at a time.
  std::size_t capacity = 256;
  while (capacity < out.size()) capacity *= 2;
  // The zero padding is hashed as well, so it must not be trimmed. "abc" takes 27 record bytes and
  // is padded to 256; exactly 256 bytes get no padding, and 257 grow to 512.
  out.resize(capacity, 0);
  return out;
}

std::string MD5Utils::GetObjectMD5(std::optional<std::string_view> obj) {
  // Null and empty differ: a null never reaches the digest, while an empty text is serialised and
  // hashed like any other.
  if (!obj) {
    engine::Debug::LogError("obj is Null !");
    return "";
  }
  return GetMD5(Object2Bytes(*obj));
}

std::string MD5Utils::GetMD5(std::span<const std::uint8_t> bytes) { return ShortHex(ComputeMd5(bytes)); }

std::string MD5Utils::GetMD5Base64(std::span<const std::uint8_t> bytes) {
  auto d = ComputeMd5(bytes);
  return Base64Encode(d);
}

std::int32_t MD5Utils::GetHashMD5(std::span<const std::uint8_t> bytes) { return FoldedInt(ComputeMd5(bytes)); }

std::int32_t MD5Utils::GetObjectMD5Hash(std::optional<std::string_view> obj) {
  if (!obj) {
    engine::Debug::LogError("obj is Null !");
    return 0;
  }
  return FoldedInt(ComputeMd5(Object2Bytes(*obj)));
}

std::int32_t MD5Utils::GetStringToHash(std::string_view text) { return FoldedInt(ComputeMd5(AsBytes(text))); }

}  // namespace core

#pragma once
// AESUtils: text encryption with AES-256-CBC (PKCS#7 padding) and Base64 text, and random key text.
//
// Keys and IVs are taken from texts the way the peer protocol fixes them: the key text padded on the
// right with spaces to at least 32 characters (UTF-16 code units), encoded as UTF-8, first 32 bytes;
// the IV text padded to at least 16 characters, UTF-8, first 16 bytes. The two-argument forms use the
// default IV text: 16 built-in bytes decoded as UTF-8 with U+FFFD for every ill-formed part.
// Every failure (bad Base64, wrong key, bad padding) throws; there is never a partial result.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace peernet {

class AESUtils {
 public:
  static std::string AESEncrypt(std::string_view data, std::string_view key, std::string_view vector);
  static std::string AESEncrypt(std::string_view data, std::string_view key);
  static std::string AESDecrypt(std::string_view data, std::string_view key, std::string_view vector);
  static std::string AESDecrypt(std::string_view data, std::string_view key);

  // `n` characters drawn uniformly from a 60-character alphabet with the strong random source, as
  // their (ASCII) bytes; n ≤ 0 gives an empty array.
  static std::vector<std::uint8_t> GetRandomKey(int n);

  // The default IV text and the built-in bytes it is made from.
  static const std::string& DefaultVector();
  static constexpr std::uint8_t kDefaultVectorBytes[16] = {0x9c, 0x41, 0xe0, 0x7a, 0xb3, 0x5f, 0x2d, 0x86,
                                                           0xc1, 0xf0, 0xa4, 0xe7, 0xb2, 0x9d, 0x50, 0x63};
  // The 60 characters of GetRandomKey.
  static constexpr std::string_view kKeyAlphabet = "YwxAJs6bkdL4QOhBXzEqe9m2C7ZaVylvgNfup3SRDrtKIFT5jcGUHi81nWMP";

  // The key or IV bytes derived from a text (see the header comment).
  static std::vector<std::uint8_t> DeriveBytes(std::string_view text, std::size_t length);
};

}  // namespace peernet

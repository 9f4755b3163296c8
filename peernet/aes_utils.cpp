/*
 * Turns text into Base64 ciphertext and back, and makes random key text. Both directions derive
 * key and IV through DeriveBytes, so the same pair of texts yields the same bytes on either side.
 * The two-argument forms only supply the default IV text.
 */
#include "peernet/aes_utils.h"

#include "peernet/crypto.h"
#include "peernet/utf8.h"

namespace peernet {

const std::string& AESUtils::DefaultVector() {
  static const std::string text = utf8::Decode(kDefaultVectorBytes);
  return text;
}

// Padding counts UTF-16 units, but the cut counts bytes. "abc" at length 16 gets 13 spaces;
// sixteen "é" get none and give 32 bytes, of which the first 16 are kept. A unit takes at least
// one byte in UTF-8, so the cut stays inside the string.
std::vector<std::uint8_t> AESUtils::DeriveBytes(std::string_view text, std::size_t length) {
  std::string padded = utf8::Decode(crypto::AsBytes(text));
  const std::size_t units = utf8::Utf16Length(padded);
  if (units < length) padded.append(length - units, ' ');
  return {padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::string AESUtils::AESEncrypt(std::string_view data, std::string_view key, std::string_view vector) {
  const auto k = DeriveBytes(key, 32);
  const auto iv = DeriveBytes(vector, 16);
  return crypto::Base64Encode(crypto::Aes256CbcEncrypt(k, iv, crypto::AsBytes(data)));
}

std::string AESUtils::AESEncrypt(std::string_view data, std::string_view key) {
  return AESEncrypt(data, key, DefaultVector());
}

std::string AESUtils::AESDecrypt(std::string_view data, std::string_view key, std::string_view vector) {
  const auto k = DeriveBytes(key, 32);
  const auto iv = DeriveBytes(vector, 16);
  const auto plain = crypto::Aes256CbcDecrypt(k, iv, crypto::Base64Decode(data));
  return utf8::Decode(plain);
}

std::string AESUtils::AESDecrypt(std::string_view data, std::string_view key) {
  return AESDecrypt(data, key, DefaultVector());
}

std::vector<std::uint8_t> AESUtils::GetRandomKey(int n) {
  std::vector<std::uint8_t> out;
  if (n <= 0) return out;
  out.reserve(static_cast<std::size_t>(n));
  // Rejection sampling keeps every character equally likely: 240 is the largest multiple of 60 ≤ 256.
  while (out.size() < static_cast<std::size_t>(n)) {
    // Asks for 8 bytes more than are missing, to make up for rejected ones; if still too few pass,
    // the outer loop draws again.
    for (std::uint8_t b : crypto::RandomBytes(static_cast<std::size_t>(n) - out.size() + 8)) {
      if (b >= 240) continue;
      // Each index is reached from four byte values: 5, 65, 125 and 185 all give 5.
      out.push_back(static_cast<std::uint8_t>(kKeyAlphabet[b % 60]));
      if (out.size() == static_cast<std::size_t>(n)) break;
    }
  }
  return out;
}

}  // namespace peernet

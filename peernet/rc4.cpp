// RC4 as published: the key schedule over a 256-byte state, then one keystream byte per data byte.
// Each call builds a fresh state (the packet cipher keys every packet anew).
#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "peernet/crypto.h"

namespace peernet::crypto {

Bytes Rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  if (key.empty()) throw std::invalid_argument("RC4 key must be at least 1 byte");
  if (data.empty()) return {};
  std::array<std::uint8_t, 256> s{};
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  // The key repeated over 256 bytes, so the schedule below needs no division per step.
  std::array<std::uint8_t, 256> k{};
  const std::size_t n = std::min<std::size_t>(key.size(), 256);
  for (std::size_t at = 0; at < 256; at += n) std::memcpy(k.data() + at, key.data(), std::min(n, 256 - at));
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + k[i]);
    std::swap(s[i], s[j]);
  }
  Bytes out(data.size());
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (std::size_t n = 0; n < data.size(); ++n) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    out[n] = data[n] ^ s[static_cast<std::uint8_t>(s[a] + s[b])];
  }
  return out;
}

}  // namespace peernet::crypto

#pragma once
// The packet cipher and compression of the wire, written from the wire description alone (sharing only
// the constants header with the product): FixRandom, the RC4 key of a key index, RC4 itself and gzip.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "peernet/cipher_settings.h"

namespace peernet_test {

// state = |(state × A + B) mod C| with 32-bit wrapping, the remainder taking the sign of the dividend.
inline std::int32_t NextFixRandom(std::int32_t& state) {
  namespace cs = peernet::cipher_settings;
  const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(state) * static_cast<std::uint32_t>(cs::kRandomA) +
                                           static_cast<std::uint32_t>(cs::kRandomB));
  const std::int32_t r = t % cs::kRandomC;
  state = r < 0 ? -r : r;
  return state;
}

inline std::string Rc4KeyOf(std::int32_t index) {
  namespace cs = peernet::cipher_settings;
  std::int32_t state = index;
  std::string key;
  for (int i = 0; i < cs::kRc4KeyLength; ++i) key.push_back(cs::kRc4KeyAlphabet[static_cast<std::size_t>(NextFixRandom(state) % 60)]);
  return key;
}

inline std::vector<std::uint8_t> Rc4(const std::string& key, const std::vector<std::uint8_t>& in) {
  std::uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<std::uint8_t>(key[static_cast<std::size_t>(i) % key.size()])) & 255;
    std::swap(s[i], s[j]);
  }
  std::vector<std::uint8_t> out(in.size());
  for (std::size_t n = 0, i = 0, j = 0; n < in.size(); ++n) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    out[n] = in[n] ^ s[(s[i] + s[j]) & 255];
  }
  return out;
}

inline std::vector<std::uint8_t> Gzip(const std::vector<std::uint8_t>& in, bool compress) {
  z_stream z{};
  const int ok = compress ? deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY)
                          : inflateInit2(&z, 47);
  if (ok != Z_OK) throw std::runtime_error("zlib init");
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> chunk(4096);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  int rc;
  do {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = compress ? deflate(&z, Z_FINISH) : inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
  } while (rc == Z_OK);
  compress ? deflateEnd(&z) : inflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib stream");
  return out;
}

}  // namespace peernet_test

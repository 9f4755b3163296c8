/*
 * Changes bytes on their way into or out of a file stream. Both classes let Range pick the part of
 * the caller's buffer and then use the base stream's raw calls. The XOR stream transforms after
 * reading and before writing, with a key fixed at construction. The other puts a fresh prefix
 * before each block, so a reader has to know the block sizes to skip the prefixes.
 */
#include "core/crypto/scramble_streams.h"

#include <chrono>
#include <random>
#include <vector>

#include "core/crypto/cipher_settings.h"

namespace core {

namespace {

void Scramble(std::span<std::uint8_t> bytes, std::uint8_t key) {
  for (auto& b : bytes) b = static_cast<std::uint8_t>(b ^ key);
}

}  // namespace

XorEncyptStream::XorEncyptStream(const std::filesystem::path& path, FileMode mode)
    : FileStream(path, mode), KEY(CipherSettings::Current().scramble_key) {}

XorEncyptStream::XorEncyptStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare share,
                                 int bufferSize, bool useAsync)
    : FileStream(path, mode, access, share, bufferSize, useAsync), KEY(CipherSettings::Current().scramble_key) {}

XorEncyptStream::XorEncyptStream(const std::filesystem::path& path, FileMode mode, std::uint8_t key)
    : FileStream(path, mode), KEY(key) {}

int XorEncyptStream::Read(std::span<std::uint8_t> buffer, int offset, int count) {
  auto range = Range(buffer, offset, count);
  int read = ReadRaw(range);
  // Only the bytes delivered are transformed; after a short read the rest of the range keeps what
  // the caller had there.
  Scramble(range.first(static_cast<std::size_t>(read)), KEY);
  return read;
}

void XorEncyptStream::Write(std::span<std::uint8_t> buffer, int offset, int count) {
  auto range = Range(buffer, offset, count);
  Scramble(range, KEY);
  WriteRaw(range);
}

void OffsetEncyptStream::Write(std::span<std::uint8_t> buffer, int offset, int count) {
  auto range = Range(buffer, offset, count);
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  // The data is copied into a new block, so the caller's buffer stays unchanged here. An empty
  // range still writes the 13 prefix bytes.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kPrefixLength) + range.size());
  for (int i = 0; i < kPrefixLength; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random() & 0xff);
  std::copy(range.begin(), range.end(), block.begin() + kPrefixLength);
  WriteRaw(block);
}

}  // namespace core

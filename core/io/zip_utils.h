#pragma once
// gzip (RFC 1952) compression of byte blocks and of texts in Base64, the game-server client's message
// compression.
//
// Decompression reads outside data, so its output is bounded: a stream that would grow past the limit is an
// error, not an allocation of whatever a crafted stream asks for. The limit is a process-wide setting
// (64 MiB unless changed) and can also be given per call.
//
// Every failure is a DataError whose text is the cause's message alone. Safe on any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class ZipUtils {
 public:
  static constexpr std::size_t kDefaultDecompressLimit = 64u * 1024 * 1024;

  static std::vector<std::uint8_t> CompressBytes(std::span<const std::uint8_t> bytes);
  static std::vector<std::uint8_t> DecompressBytes(std::span<const std::uint8_t> bytes);
  static std::vector<std::uint8_t> DecompressBytes(std::span<const std::uint8_t> bytes, std::size_t maxOutput);

  static std::string CompressString(std::string_view text);    // Base64 of the gzip of the UTF-8 bytes
  static std::string DecompressString(std::string_view text);  // the reverse

  static void SetDecompressLimit(std::size_t maxOutput);
  static std::size_t DecompressLimit();
};

}  // namespace core

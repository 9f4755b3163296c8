#pragma once
// Message compression of the game-server client (its own classes, apart from the peer stack's compressors
// of the same names). Texts of at least compressLimit UTF-8 bytes travel as two decimal digits giving the
// length of the method name, the name, and the Base64 of the compressed bytes: "04gzip" + Base64(gzip).
// Stateless apart from the threshold; safe on any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace online {

class MsgCompressBase {
 public:
  static inline std::int32_t compressLimit = 5120;  // the smallest UTF-8 byte count that is compressed

  virtual ~MsgCompressBase() = default;
  virtual std::string GetCompressType() const = 0;
  virtual std::vector<std::uint8_t> CompressBytes(std::span<const std::uint8_t> data) const = 0;
  virtual std::vector<std::uint8_t> DecompressBytes(std::span<const std::uint8_t> data) const = 0;

  // `msg` unchanged below the threshold, else the compressed text form.
  std::string CompressString(std::string_view msg) const;
  // The text of a compressed form; text without a readable prefix passes unchanged (the method name is not
  // compared). A Base64 or decompression failure throws.
  std::string DecompressString(std::string_view cMsg) const;
};

class MsgCompressGzip : public MsgCompressBase {
 public:
  std::string GetCompressType() const override { return "gzip"; }
  std::vector<std::uint8_t> CompressBytes(std::span<const std::uint8_t> data) const override;
  std::vector<std::uint8_t> DecompressBytes(std::span<const std::uint8_t> data) const override;
};

}  // namespace online

#pragma once
// Compressors of data packets. The header's compressType names the compressor that was used, so a
// receiver can undo it; MsgCompressGzip (type 0, "gzip") is the one the stack has.
//
// Compress and Decompress return new arrays and throw on failure. Compressors keep no state between
// calls and may be used from the send and receive threads at once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace peernet {

class MsgCompressBase {
 public:
  virtual ~MsgCompressBase() = default;
  virtual std::uint8_t CompressType() const = 0;
  virtual std::string CompressTypeName() const = 0;
  virtual void Init() {}
  virtual std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> datas) const = 0;
  virtual std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> datas) const = 0;
  virtual void Release() {}
};

// RFC 1952 gzip. The header's time is 0 and its OS byte 255 (unknown), so equal input gives equal
// bytes on every machine. A received packet may announce any size once inflated: decompression stops
// with an error past MaxDecompressedSize, so a small hostile packet cannot inflate without end.
class MsgCompressGzip final : public MsgCompressBase {
 public:
  static constexpr std::size_t kDefaultMaxDecompressedSize = 16u << 20;  // 16 MiB

  std::uint8_t CompressType() const override { return 0; }
  std::string CompressTypeName() const override { return "gzip"; }
  std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> datas) const override;
  // Reads every gzip member of the input (4096-byte steps); trailing bytes that are not gzip fail.
  std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> datas) const override;

  std::size_t MaxDecompressedSize() const { return maxDecompressedSize_; }
  void SetMaxDecompressedSize(std::size_t bytes) { maxDecompressedSize_ = bytes; }

 private:
  std::size_t maxDecompressedSize_ = kDefaultMaxDecompressedSize;
};

// Every compressor the stack knows, one of each, in a fixed order (the configuration registers them).
std::vector<std::unique_ptr<MsgCompressBase>> MakeAllCompressors();

}  // namespace peernet

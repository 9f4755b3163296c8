#pragma once
// ByteArray: the big-endian byte buffer the binary protocol writes its frames into and reads them from.
// Writes append; reads start at the read position `Postion` and advance it. A read past the end throws
// engine::Exception and leaves the position where it was, so a short frame is an error, never an over-read.
//
// A ByteArray either owns its bytes (built by writes) or reads a view of the caller's bytes (the frame in
// the receive ring), which must outlive it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace online {

class ByteArray {
 public:
  ByteArray() = default;
  // Reads `view` without copying it.
  explicit ByteArray(std::span<const std::uint8_t> view) : view_(view), viewing_(true) {}
  // Owns these bytes.
  explicit ByteArray(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Postion = 0;

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> Buffer() const { return {Data().begin(), Data().end()}; }
  std::size_t Length() const { return Data().size(); }
  std::size_t Remaining() const { return Length() - Postion; }
  void clear();

  void Add(std::span<const std::uint8_t> buffer) { WriteALLBytes(buffer); }
  void WriteALLBytes(std::span<const std::uint8_t> bs);
  void WriteByte(std::int32_t v) { Own().push_back(static_cast<std::uint8_t>(v)); }
  void WriteInt8(std::int32_t v) { WriteByte(v); }
  void WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }
  void WriteShort(std::int32_t v);
  void WriteInt(std::int32_t v) { WriteBig(static_cast<std::uint32_t>(v), 4); }
  void WriteDouble(double v);
  // A 16-bit byte count, then the UTF-8 bytes; throws when the text is longer than 65,535 bytes.
  void WriteString(std::string_view content);

  std::int32_t ReadByte() { return Take(1)[0]; }
  std::int32_t ReadInt8() { return ReadByte(); }
  bool ReadBoolean() { return ReadByte() != 0; }
  std::int32_t ReadUShort() { return static_cast<std::int32_t>(ReadBig(2)); }
  std::int32_t ReadInt16() { return static_cast<std::int16_t>(ReadBig(2)); }
  std::uint32_t ReadUInt() { return static_cast<std::uint32_t>(ReadBig(4)); }
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadBig(4)); }
  double ReadDouble();
  // The next `len` bytes, as a view into this buffer.
  std::span<const std::uint8_t> ReadBytes(std::size_t len) { return Take(len); }
  std::string ReadUTFBytes(std::size_t length);

 private:
  std::span<const std::uint8_t> Data() const { return viewing_ ? view_ : std::span<const std::uint8_t>(bytes_); }
  std::vector<std::uint8_t>& Own();
  void WriteBig(std::uint64_t v, int width);
  std::uint64_t ReadBig(int width);
  std::span<const std::uint8_t> Take(std::size_t n);

  std::vector<std::uint8_t> bytes_;
  std::span<const std::uint8_t> view_;
  bool viewing_ = false;
};

}  // namespace online

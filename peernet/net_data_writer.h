#pragma once
// NetDataWriter: the growable byte buffer every peer message, packet and time stamp is written into.
//
// Every multi-byte value is written in the writer's ByteOrder. With auto-resize on, a write first grows
// the buffer by doubling; with it off, a write that does not fit throws std::out_of_range and leaves
// the buffer as it was (no half-written value).
//
// Texts are UTF-8 with an int32 byte count in front; an empty text is the count 0 alone (the wire
// has no separate null). Arrays are an int32 element count, then the elements.

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "peernet/byte_order.h"
#include "peernet/endian_bit_converter.h"

namespace peernet {

// A network end point as the wire carries it: the address text and the port.
struct NetEndPoint {
  std::string address;
  std::int32_t port = 0;
  friend bool operator==(const NetEndPoint&, const NetEndPoint&) = default;
};

class NetDataWriter {
 public:
  static constexpr int InitialSize = 64;

  explicit NetDataWriter(ByteOrder byteOrder = ByteOrder::BigEndian);
  NetDataWriter(bool autoResize, ByteOrder byteOrder);
  // `initialSize` must be at least 1 when auto-resize is on (growth doubles the capacity).
  NetDataWriter(bool autoResize, int initialSize, ByteOrder byteOrder);

  // The whole buffer, longer than the content; `Length()` bytes of it are written.
  std::span<const std::uint8_t> Data() const { return data_; }
  int Length() const { return position_; }
  int Position() const { return position_; }
  int Capacity() const { return static_cast<int>(data_.size()); }
  ByteOrder byteOrder() const { return byteOrder_; }
  bool AutoResize() const { return autoResize_; }

  void ResizeIfNeed(int newSize);
  void Reset() { position_ = 0; }
  void Reset(int size);
  // Exactly the written bytes.
  std::vector<std::uint8_t> CopyData() const;
  std::span<const std::uint8_t> Written() const { return {data_.data(), static_cast<std::size_t>(position_)}; }

  void Put(bool value) { PutFixed<std::uint8_t>(value ? 1 : 0); }
  void Put(std::uint8_t value) { PutFixed(value); }
  void Put(std::int8_t value) { PutFixed(value); }
  void Put(std::int16_t value) { PutFixed(value); }
  void Put(std::uint16_t value) { PutFixed(value); }
  void Put(char16_t value) { PutFixed(value); }  // one UTF-16 code unit
  void Put(std::int32_t value) { PutFixed(value); }
  void Put(std::uint32_t value) { PutFixed(value); }
  void Put(std::int64_t value) { PutFixed(value); }
  void Put(std::uint64_t value) { PutFixed(value); }
  void Put(float value) { PutFixed(value); }
  void Put(double value) { PutFixed(value); }

  void Put(std::string_view value);
  void Put(const std::string& value) { Put(std::string_view(value)); }
  void Put(const char* value) { Put(std::string_view(value ? value : "")); }
  // The text first cut to at most `maxLength` UTF-16 code units.
  void Put(std::string_view value, int maxLength);

  void PutArray(std::span<const std::string> value);
  void PutArray(std::span<const std::string> value, int maxLength);
  void PutArray(std::span<const bool> value);
  void PutArray(std::span<const std::int16_t> value);
  void PutArray(std::span<const std::uint16_t> value);
  void PutArray(std::span<const std::int32_t> value);
  void PutArray(std::span<const std::uint32_t> value);
  void PutArray(std::span<const std::int64_t> value);
  void PutArray(std::span<const std::uint64_t> value);
  void PutArray(std::span<const float> value);
  void PutArray(std::span<const double> value);
  // std::vector<bool> has no contiguous storage: it gets its own overload.
  void PutArray(const std::vector<bool>& value);

  // int32 length, then the bytes (the wire's byte array).
  void PutBytes(std::span<const std::uint8_t> data);
  void PutSBytes(std::span<const std::int8_t> data);
  void PutBytesWithLength(std::span<const std::uint8_t> data, int offset, int length);
  void PutSBytesWithLength(std::span<const std::int8_t> data, int offset, int length);
  // The bytes only, no length.
  void PutRaw(std::span<const std::uint8_t> data, int offset, int length);
  void PutByteSource(std::span<const std::uint8_t> data);

  void Put(const NetEndPoint& endPoint);

 private:
  // Makes room for `width` more bytes (grows, or throws without auto-resize) and returns the write spot.
  std::uint8_t* Reserve(std::size_t width);
  // The hot path of every fixed-width value: one bounds test, one store.
  template <class U>
  void PutFixed(U value) {
    using Bits = FastBitConverter::BitsOf<U>;
    std::uint8_t* p = static_cast<std::size_t>(position_) + sizeof(U) <= data_.size() ? data_.data() + position_
                                                                                      : Reserve(sizeof(U));
    FastBitConverter::Store<Bits>(p, std::bit_cast<Bits>(value), byteOrder_);
    position_ += static_cast<int>(sizeof(U));
  }
  template <class T>
  void PutFixedArray(std::span<const T> value);

  std::vector<std::uint8_t> data_;
  int position_ = 0;
  bool autoResize_ = true;
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
};

}  // namespace peernet

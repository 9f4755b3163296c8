#pragma once
// NetDataWriter: the growable byte buffer every peer message, packet and time stamp is written into.
//
// Every multi-byte value is written in the writer's ByteOrder. With auto-resize on, a write first grows
// the buffer by doubling; with it off, a write that does not fit throws std::out_of_range and leaves
// the buffer as it was (no half-written value).
//
// Speed: the write position and the buffer end are pointers, and fixed-width values are stored with
// typed (unaligned) integer stores. An integer store cannot alias a pointer, so in a run of Put calls
// the compiler keeps the position, the end and the byte order in registers; a char-typed store (memcpy
// into uint8_t) may alias all three and forces their reload after every value.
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
  // The position is a pointer into the buffer: copies and moves re-aim it at their own buffer.
  NetDataWriter(const NetDataWriter& other);
  NetDataWriter& operator=(const NetDataWriter& other);
  NetDataWriter(NetDataWriter&& other) noexcept;
  NetDataWriter& operator=(NetDataWriter&& other) noexcept;
  ~NetDataWriter() = default;

  // The whole buffer, longer than the content; `Length()` bytes of it are written.
  std::span<const std::uint8_t> Data() const { return data_; }
  int Length() const { return Position(); }
  int Position() const { return static_cast<int>(cursor_ - data_.data()); }
  int Capacity() const { return static_cast<int>(data_.size()); }
  ByteOrder byteOrder() const { return byteOrder_; }
  bool AutoResize() const { return autoResize_; }

  void ResizeIfNeed(int newSize);
  void Reset() { cursor_ = data_.data(); }
  void Reset(int size);
  // Exactly the written bytes.
  std::vector<std::uint8_t> CopyData() const;
  std::span<const std::uint8_t> Written() const { return {data_.data(), cursor_}; }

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
  struct Room {
    std::uint8_t* at;   // the cursor
    std::uint8_t* end;  // the new buffer end
  };
  // Makes room for `width` more bytes at the cursor: grows by doubling, or throws (std::out_of_range
  // without auto-resize, std::length_error past 2 GiB) before anything is written. Kept out of line,
  // off the callers' loops.
  [[gnu::cold, gnu::noinline]] Room Grow(std::size_t width);
  // Whether `width` bytes at `p` pass `end`. Compared as addresses so that p + width, which may lie
  // past the buffer, is never formed as a pointer; the sum then serves as the next cursor too.
  static bool Past(const std::uint8_t* p, std::size_t width, const std::uint8_t* end) {
    return reinterpret_cast<std::uintptr_t>(p) + width > reinterpret_cast<std::uintptr_t>(end);
  }
  // Room for `width` more bytes; returns the cursor.
  std::uint8_t* Reserve(std::size_t width) {
    if (static_cast<std::size_t>(end_ - cursor_) < width) [[unlikely]]
      return Grow(width).at;
    return cursor_;
  }
  // The hot path of every fixed-width value: one compare against the end, one store, one pointer bump.
  template <class U>
  void PutFixed(U value) {
    using Bits = FastBitConverter::BitsOf<U>;
    std::uint8_t* p = cursor_;
    const ByteOrder order = byteOrder_;
    if (Past(p, sizeof(U), end_)) [[unlikely]] {
      const Room room = Grow(sizeof(U));
      p = room.at;
      // Grow has set both already. Storing them again from values the compiler can see tells it what
      // they hold after the call, so a loop of Put calls keeps them in registers; without this the call
      // on the growth path makes it reload the end and the byte order for every value.
      end_ = room.end;
      byteOrder_ = order;
    }
    FastBitConverter::Store<Bits>(p, std::bit_cast<Bits>(value), order);
    cursor_ = p + sizeof(U);
  }
  // A count, then one byte per flag (a span of bool or the bit-packed std::vector<bool>).
  template <class Bools>
  void PutBools(const Bools& value);
  template <class T>
  void PutFixedArray(std::span<const T> value);
  template <class Write>
  void PutWhole(Write write);

  std::vector<std::uint8_t> data_;
  std::uint8_t* cursor_ = nullptr;  // the write position, within [data_.data(), end_]
  std::uint8_t* end_ = nullptr;     // data_.data() + data_.size()
  bool autoResize_ = true;
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
};

}  // namespace peernet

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
// For a writer local to a function, the compiler can also keep the position out of memory for a whole
// loop of Put calls (one store after the loop, not one per value) and split the loop by byte order, but
// only while no call in the loop can see the writer object. So the constructors a loop's writer uses
// are inline, and the growth path is a static function given the buffer's pointers, not `this`.
//
// Texts are UTF-8 with an int32 byte count in front; an empty text is the count 0 alone (the wire
// has no separate null). Arrays are an int32 element count, then the elements.

#include <bit>
#include <cstdint>
#include <memory>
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

  explicit NetDataWriter(ByteOrder byteOrder = ByteOrder::BigEndian) : NetDataWriter(true, InitialSize, byteOrder) {}
  NetDataWriter(bool autoResize, ByteOrder byteOrder) : NetDataWriter(autoResize, InitialSize, byteOrder) {}
  // `initialSize` must be at least 1 when auto-resize is on (growth doubles the capacity).
  NetDataWriter(bool autoResize, int initialSize, ByteOrder byteOrder)
      : data_(std::make_unique<std::uint8_t[]>(CheckedInitialSize(autoResize, initialSize))),
        cursor_(data_.get()),
        end_(data_.get() + initialSize),
        autoResize_(autoResize),
        byteOrder_(byteOrder) {}
  // The position is a pointer into the buffer: copies and moves re-aim it at their own buffer.
  NetDataWriter(const NetDataWriter& other);
  NetDataWriter& operator=(const NetDataWriter& other);
  NetDataWriter(NetDataWriter&& other) noexcept;
  NetDataWriter& operator=(NetDataWriter&& other) noexcept;
  ~NetDataWriter() = default;

  // The whole buffer, longer than the content; `Length()` bytes of it are written.
  std::span<const std::uint8_t> Data() const { return {data_.get(), end_}; }
  int Length() const { return Position(); }
  int Position() const { return static_cast<int>(cursor_ - data_.get()); }
  int Capacity() const { return static_cast<int>(end_ - data_.get()); }
  ByteOrder byteOrder() const { return byteOrder_; }
  bool AutoResize() const { return autoResize_; }

  void ResizeIfNeed(int newSize);
  void Reset() { cursor_ = data_.get(); }
  void Reset(int size);
  // Exactly the written bytes.
  std::vector<std::uint8_t> CopyData() const { return std::vector<std::uint8_t>(data_.get(), cursor_); }
  std::span<const std::uint8_t> Written() const { return {data_.get(), cursor_}; }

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
  // The buffer after growth: a larger one holding the old bytes, and the cursor and end within it.
  struct Grown {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint8_t* at;
    std::uint8_t* end;
  };
  // Room for `width` more bytes at `at` in the buffer [begin, end): a new buffer of doubled capacity, or
  // a throw (std::out_of_range without auto-resize, std::length_error past 2 GiB) before anything is
  // written. Out of line, off the callers' loops, and static: it sees the buffer, never the writer.
  [[gnu::cold, gnu::noinline]] static Grown Grow(const std::uint8_t* begin, const std::uint8_t* at,
                                                 const std::uint8_t* end, std::size_t width, bool autoResize);
  // `size` bytes, the first `used` of them copied from `old`, the rest zero.
  static std::unique_ptr<std::uint8_t[]> Reallocate(const std::uint8_t* old, std::size_t used, std::size_t size);
  // The initial size as a byte count; throws std::invalid_argument for a size the writer cannot use.
  static std::size_t CheckedInitialSize(bool autoResize, int initialSize) {
    if (initialSize < (autoResize ? 1 : 0)) [[unlikely]] RefuseInitialSize(initialSize);
    return static_cast<std::size_t>(initialSize);
  }
  [[noreturn, gnu::cold]] static void RefuseInitialSize(int initialSize);
  // Takes the grown buffer; the old one is freed.
  std::uint8_t* Adopt(Grown grown) {
    data_ = std::move(grown.bytes);
    end_ = grown.end;
    return grown.at;
  }
  // Whether `width` bytes at `p` pass `end`. Compared as addresses so that p + width, which may lie
  // past the buffer, is never formed as a pointer; the sum then serves as the next cursor too.
  static bool Past(const std::uint8_t* p, std::size_t width, const std::uint8_t* end) {
    return reinterpret_cast<std::uintptr_t>(p) + width > reinterpret_cast<std::uintptr_t>(end);
  }
  // Room for `width` more bytes; returns the cursor.
  std::uint8_t* Reserve(std::size_t width) {
    if (static_cast<std::size_t>(end_ - cursor_) < width) [[unlikely]]
      return Adopt(Grow(data_.get(), cursor_, end_, width, autoResize_));
    return cursor_;
  }
  // The hot path of every fixed-width value: one compare against the end, one store, one pointer bump.
  template <class U>
  void PutFixed(U value) {
    using Bits = FastBitConverter::BitsOf<U>;
    std::uint8_t* p = cursor_;
    const ByteOrder order = byteOrder_;
    if (Past(p, sizeof(U), end_)) [[unlikely]] {
      p = Adopt(Grow(data_.get(), p, end_, sizeof(U), autoResize_));
      // Unchanged by growth. Storing it again from the value the compiler holds tells it so, where the
      // writer is not local: without this the call makes it reload the byte order for every value.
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

  std::unique_ptr<std::uint8_t[]> data_;  // the buffer, [data_.get(), end_)
  std::uint8_t* cursor_ = nullptr;        // the write position, within [data_.get(), end_]
  std::uint8_t* end_ = nullptr;
  bool autoResize_ = true;
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
};

}  // namespace peernet

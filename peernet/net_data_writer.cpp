/*
 * Appends values to a byte buffer in the chosen byte order, growing it by doubling when
 * auto-resize is on. data_ owns the memory, while cursor_ and end_ point into it, so whatever
 * replaces the buffer has to set all three. The array and text writers reserve their whole size
 * first, store through a local pointer and move cursor_ last, so a failed reservation leaves the
 * written bytes as they were. Values built from several writes get the same effect from PutWhole,
 * which puts the cursor back.
 */
#include "peernet/net_data_writer.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "peernet/utf8.h"

namespace peernet {
namespace {

// Counts travel as 32-bit signed numbers and the reader keeps its positions in int, so this bounds
// both a single count and the buffer.
constexpr std::size_t kMaxSize = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

int CheckedInt(std::size_t n, const char* what) {
  if (n > kMaxSize) throw std::length_error(std::string(what) + " is longer than the wire can carry");
  return static_cast<int>(n);
}

// The capacity that holds `want` bytes: `size` doubled as often as needed, at most the wire's limit.
std::size_t Doubled(std::size_t size, std::size_t want) {
  // Starting at 1 matters for an empty buffer, as doubling 0 would loop forever. From 64, a want
  // of 200 gives 128 and then 256. want must not exceed kMaxSize, or the loop would never end;
  // both callers see to that.
  std::size_t capacity = size == 0 ? 1 : size;
  while (capacity < want) capacity = capacity > kMaxSize / 2 ? kMaxSize : capacity * 2;
  return capacity;
}

}  // namespace

// Throws whatever it is given, so the caller must already have found the size unusable; a size of
// 0 gets the second message.
void NetDataWriter::RefuseInitialSize(int initialSize) {
  if (initialSize < 0) throw std::invalid_argument("initialSize must not be negative");
  throw std::invalid_argument("initialSize must be at least 1 with auto-resize");
}

// used must not exceed size, or size - used would wrap around. The old buffer is only read, so a
// failed allocation leaves it intact; it is freed when the caller replaces its owner.
std::unique_ptr<std::uint8_t[]> NetDataWriter::Reallocate(const std::uint8_t* old, std::size_t used,
                                                          std::size_t size) {
  // Left uninitialized because the two steps below fill every byte: the copy the front, the memset
  // the rest.
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  if (used > 0) std::memcpy(bytes.get(), old, used);
  std::memset(bytes.get() + used, 0, size - used);
  return bytes;
}

// Copies the full capacity, including bytes behind the cursor, and sets the new pointers at the
// same offsets. data_ has to be declared before cursor_ and end_, since members are initialized in
// declaration order and both use it.
NetDataWriter::NetDataWriter(const NetDataWriter& other)
    : data_(Reallocate(other.data_.get(), static_cast<std::size_t>(other.Capacity()),
                       static_cast<std::size_t>(other.Capacity()))),
      cursor_(data_.get() + other.Position()),
      end_(data_.get() + other.Capacity()),
      autoResize_(other.autoResize_),
      byteOrder_(other.byteOrder_) {}

NetDataWriter& NetDataWriter::operator=(const NetDataWriter& other) {
  // The copy is made in a temporary and then moved in, so a failed allocation leaves this writer
  // unchanged.
  if (this != &other) *this = NetDataWriter(other);
  return *this;
}

// The buffer moves with its pointers; the source is left empty.
NetDataWriter::NetDataWriter(NetDataWriter&& other) noexcept
    : data_(std::move(other.data_)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      autoResize_(other.autoResize_),
      byteOrder_(other.byteOrder_) {}

NetDataWriter& NetDataWriter::operator=(NetDataWriter&& other) noexcept {
  if (this != &other) {
    // Frees this writer's old buffer. The source ends up with no buffer and null pointers but
    // keeps its settings; Doubled's case for size 0 lets it grow again.
    data_ = std::move(other.data_);
    cursor_ = std::exchange(other.cursor_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    autoResize_ = other.autoResize_;
    byteOrder_ = other.byteOrder_;
  }
  return *this;
}

void NetDataWriter::ResizeIfNeed(int newSize) {
  // A negative size is taken as an int sum that overflowed in the caller.
  if (newSize < 0) throw std::length_error("NetDataWriter size overflow");
  const auto want = static_cast<std::size_t>(newSize);
  const auto size = static_cast<std::size_t>(Capacity());
  if (size >= want) return;
  const std::size_t capacity = Doubled(size, want);
  // Taken as an offset before data_ is replaced, because cursor_ still points into the old buffer
  // afterwards.
  const auto position = static_cast<std::size_t>(Position());
  data_ = Reallocate(data_.get(), size, capacity);
  cursor_ = data_.get() + position;
  end_ = data_.get() + capacity;
}

// Rewinds without clearing: old bytes stay until overwritten, and the capacity never shrinks here.
void NetDataWriter::Reset(int size) {
  ResizeIfNeed(size);
  cursor_ = data_.get();
}

// Works on the pointers it is given and returns the new buffer with matching pointers, leaving it
// to the caller to install them; a throw therefore changes nothing.
NetDataWriter::Grown NetDataWriter::Grow(const std::uint8_t* begin, const std::uint8_t* at, const std::uint8_t* end,
                                         std::size_t width, bool autoResize) {
  const auto position = static_cast<std::size_t>(at - begin);
  const auto size = static_cast<std::size_t>(end - begin);
  // Compared by subtraction, since position + width could wrap for a huge width. This test
  // precedes the auto-resize one, so such a write is a length_error even for a fixed-size buffer.
  if (width > kMaxSize - position) throw std::length_error("NetDataWriter size overflow");
  const std::size_t want = position + width;
  // The caller has found that `want` bytes do not fit.
  if (!autoResize) throw std::out_of_range("NetDataWriter: write past the end of a fixed-size buffer");
  // With 64 bytes, position 60 and width 8, want is 68 and the capacity becomes 128.
  const std::size_t capacity = Doubled(size, want);
  Grown grown{Reallocate(begin, size, capacity), nullptr, nullptr};
  grown.at = grown.bytes.get() + position;
  grown.end = grown.bytes.get() + capacity;
  return grown;
}

// Writes the element count, then the elements back to back: three int16 values take 4 + 6 = 10
// bytes, an empty array just the 4.
template <class T>
void NetDataWriter::PutFixedArray(std::span<const T> value) {
  const int count = CheckedInt(value.size(), "array");
  // One bounds test (and at most one growth) for the count and every element.
  std::uint8_t* p = Reserve(4 + value.size() * sizeof(T));
  FastBitConverter::Store<std::uint32_t>(p, static_cast<std::uint32_t>(count), byteOrder_);
  p += 4;
  using Bits = FastBitConverter::BitsOf<T>;
  for (const T& v : value) {
    FastBitConverter::Store<Bits>(p, std::bit_cast<Bits>(v), byteOrder_);
    p += sizeof(T);
  }
  cursor_ = p;
}

// The count is in UTF-8 bytes, not characters, so a single two-byte letter is written with count
// 2. An empty text is a count of 0 with nothing behind it.
void NetDataWriter::Put(std::string_view value) {
  if (value.empty()) {
    Put(std::int32_t{0});
    return;
  }
  const int count = CheckedInt(value.size(), "text");
  std::uint8_t* p = Reserve(4 + value.size());
  FastBitConverter::Store<std::uint32_t>(p, static_cast<std::uint32_t>(count), byteOrder_);
  std::memcpy(p + 4, value.data(), value.size());
  cursor_ = p + 4 + value.size();
}

void NetDataWriter::Put(std::string_view value, int maxLength) {
  if (value.empty()) {
    Put(std::int32_t{0});
    return;
  }
  // Cheap test first: a text of at most maxLength bytes has at most maxLength code units.
  if (maxLength >= 0 && value.size() <= static_cast<std::size_t>(maxLength)) {
    Put(value);
    return;
  }
  // Reached by length in bytes, not units: with maxLength 4, three two-byte letters are 6 bytes
  // and come here although they are 3 code units. A temporary returned by Truncate lives until the
  // end of this statement, so the view holds during Put.
  Put(std::string_view(utf8::Truncate(value, maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength))));
}

// A value made of several writes (a text array, an end point): when one part does not fit, the
// cursor goes back to where the value began, so no half of it stays in the written bytes.
template <class Write>
void NetDataWriter::PutWhole(Write write) {
  // Kept as an offset because a growth inside write() moves the buffer and would leave a saved
  // pointer dangling.
  const std::ptrdiff_t start = cursor_ - data_.get();
  try {
    write();
  } catch (...) {
    cursor_ = data_.get() + start;
    throw;
  }
}

// Each string carries its own count behind the array's: "a" and an empty text take 4 + 5 + 4 = 13
// bytes.
void NetDataWriter::PutArray(std::span<const std::string> value) {
  PutWhole([&] {
    Put(CheckedInt(value.size(), "array"));
    for (const auto& s : value) Put(std::string_view(s));
  });
}

void NetDataWriter::PutArray(std::span<const std::string> value, int maxLength) {
  PutWhole([&] {
    Put(CheckedInt(value.size(), "array"));
    for (const auto& s : value) Put(std::string_view(s), maxLength);
  });
}

// A template because vector<bool> packs its elements and cannot be viewed as a span of bool. Both
// forms write one byte per element, 1 or 0.
template <class Bools>
void NetDataWriter::PutBools(const Bools& value) {
  const int count = CheckedInt(value.size(), "array");
  std::uint8_t* p = Reserve(4 + value.size());
  FastBitConverter::Store<std::uint32_t>(p, static_cast<std::uint32_t>(count), byteOrder_);
  p += 4;
  for (bool v : value) *p++ = v ? 1 : 0;
  cursor_ = p;
}

void NetDataWriter::PutArray(std::span<const bool> value) { PutBools(value); }
void NetDataWriter::PutArray(std::span<const std::int16_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::uint16_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::int32_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::uint32_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::int64_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::uint64_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const float> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const double> value) { PutFixedArray(value); }

void NetDataWriter::PutArray(const std::vector<bool>& value) { PutBools(value); }

void NetDataWriter::PutBytes(std::span<const std::uint8_t> data) {
  PutBytesWithLength(data, 0, CheckedInt(data.size(), "byte array"));
}

void NetDataWriter::PutSBytes(std::span<const std::int8_t> data) {
  PutSBytesWithLength(data, 0, CheckedInt(data.size(), "byte array"));
}

namespace {
// length is compared with what remains behind offset, so the sum cannot overflow: for size 10 and
// offset 8, a length of 3 exceeds the 2 left and throws. An offset equal to the size passes with
// length 0.
void CheckRange(std::size_t size, int offset, int length) {
  if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > size ||
      static_cast<std::size_t>(length) > size - static_cast<std::size_t>(offset)) {
    throw std::out_of_range("NetDataWriter: offset and length outside the source array");
  }
}
}  // namespace

// Produces the layout GetByteArray reads. The range is checked before anything is reserved, so a
// bad one neither grows the buffer nor moves the cursor.
void NetDataWriter::PutBytesWithLength(std::span<const std::uint8_t> data, int offset, int length) {
  CheckRange(data.size(), offset, length);
  std::uint8_t* p = Reserve(4 + static_cast<std::size_t>(length));
  FastBitConverter::Store<std::uint32_t>(p, static_cast<std::uint32_t>(length), byteOrder_);
  if (length > 0) std::memcpy(p + 4, data.data() + offset, static_cast<std::size_t>(length));
  cursor_ = p + 4 + length;
}

void NetDataWriter::PutSBytesWithLength(std::span<const std::int8_t> data, int offset, int length) {
  PutBytesWithLength({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, offset, length);
}

// Writes no length, so the reading side has to know it, as with GetBytes, or take the rest with
// GetRemainingBytes.
void NetDataWriter::PutRaw(std::span<const std::uint8_t> data, int offset, int length) {
  CheckRange(data.size(), offset, length);
  std::uint8_t* p = Reserve(static_cast<std::size_t>(length));
  if (length > 0) std::memcpy(p, data.data() + offset, static_cast<std::size_t>(length));
  cursor_ = p + length;
}

void NetDataWriter::PutByteSource(std::span<const std::uint8_t> data) {
  PutRaw(data, 0, CheckedInt(data.size(), "byte array"));
}

// Address first, then port, the order in which GetNetEndPoint reads them. PutWhole removes the
// address again if the port does not fit.
void NetDataWriter::Put(const NetEndPoint& endPoint) {
  PutWhole([&] {
    Put(std::string_view(endPoint.address));
    Put(endPoint.port);
  });
}

}  // namespace peernet

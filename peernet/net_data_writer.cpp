#include "peernet/net_data_writer.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "peernet/utf8.h"

namespace peernet {
namespace {

constexpr std::size_t kMaxSize = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

int CheckedInt(std::size_t n, const char* what) {
  if (n > kMaxSize) throw std::length_error(std::string(what) + " is longer than the wire can carry");
  return static_cast<int>(n);
}

}  // namespace

NetDataWriter::NetDataWriter(ByteOrder byteOrder) : NetDataWriter(true, InitialSize, byteOrder) {}

NetDataWriter::NetDataWriter(bool autoResize, ByteOrder byteOrder)
    : NetDataWriter(autoResize, InitialSize, byteOrder) {}

NetDataWriter::NetDataWriter(bool autoResize, int initialSize, ByteOrder byteOrder)
    : autoResize_(autoResize), byteOrder_(byteOrder) {
  if (initialSize < 0) throw std::invalid_argument("initialSize must not be negative");
  if (autoResize && initialSize < 1) throw std::invalid_argument("initialSize must be at least 1 with auto-resize");
  data_.resize(static_cast<std::size_t>(initialSize));
  cursor_ = data_.data();
  end_ = data_.data() + data_.size();
}

NetDataWriter::NetDataWriter(const NetDataWriter& other)
    : data_(other.data_),
      cursor_(data_.data() + other.Position()),
      end_(data_.data() + data_.size()),
      autoResize_(other.autoResize_),
      byteOrder_(other.byteOrder_) {}

NetDataWriter& NetDataWriter::operator=(const NetDataWriter& other) {
  if (this != &other) {
    data_ = other.data_;
    cursor_ = data_.data() + other.Position();
    end_ = data_.data() + data_.size();
    autoResize_ = other.autoResize_;
    byteOrder_ = other.byteOrder_;
  }
  return *this;
}

// A moved vector keeps its storage, so the cursor stays valid; the source is left empty.
NetDataWriter::NetDataWriter(NetDataWriter&& other) noexcept
    : data_(std::move(other.data_)),
      cursor_(other.cursor_),
      end_(other.end_),
      autoResize_(other.autoResize_),
      byteOrder_(other.byteOrder_) {
  other.data_.clear();
  other.cursor_ = other.end_ = other.data_.data();
}

NetDataWriter& NetDataWriter::operator=(NetDataWriter&& other) noexcept {
  if (this != &other) {
    data_ = std::move(other.data_);
    cursor_ = other.cursor_;
    end_ = other.end_;
    autoResize_ = other.autoResize_;
    byteOrder_ = other.byteOrder_;
    other.data_.clear();
    other.cursor_ = other.end_ = other.data_.data();
  }
  return *this;
}

void NetDataWriter::ResizeIfNeed(int newSize) {
  if (newSize < 0) throw std::length_error("NetDataWriter size overflow");
  auto want = static_cast<std::size_t>(newSize);
  if (data_.size() >= want) return;
  std::size_t capacity = data_.empty() ? 1 : data_.size();
  while (capacity < want) capacity = capacity > kMaxSize / 2 ? kMaxSize : capacity * 2;
  const auto position = static_cast<std::size_t>(cursor_ - data_.data());
  data_.resize(capacity);
  cursor_ = data_.data() + position;
  end_ = data_.data() + data_.size();
}

void NetDataWriter::Reset(int size) {
  ResizeIfNeed(size);
  cursor_ = data_.data();
}

std::vector<std::uint8_t> NetDataWriter::CopyData() const {
  const std::uint8_t* begin = data_.data();
  return {begin, begin + Position()};
}

NetDataWriter::Room NetDataWriter::Grow(std::size_t width) {
  const auto position = static_cast<std::size_t>(cursor_ - data_.data());
  if (width > kMaxSize - position) throw std::length_error("NetDataWriter size overflow");
  const std::size_t end = position + width;
  if (autoResize_) {
    ResizeIfNeed(static_cast<int>(end));
  } else if (end > data_.size()) {
    throw std::out_of_range("NetDataWriter: write past the end of a fixed-size buffer");
  }
  return {cursor_, end_};
}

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
  Put(std::string_view(utf8::Truncate(value, maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength))));
}

// A value made of several writes (a text array, an end point): when one part does not fit, the
// cursor goes back to where the value began, so no half of it stays in the written bytes.
template <class Write>
void NetDataWriter::PutWhole(Write write) {
  const std::ptrdiff_t start = cursor_ - data_.data();
  try {
    write();
  } catch (...) {
    cursor_ = data_.data() + start;
    throw;
  }
}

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
void CheckRange(std::size_t size, int offset, int length) {
  if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > size ||
      static_cast<std::size_t>(length) > size - static_cast<std::size_t>(offset)) {
    throw std::out_of_range("NetDataWriter: offset and length outside the source array");
  }
}
}  // namespace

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

void NetDataWriter::PutRaw(std::span<const std::uint8_t> data, int offset, int length) {
  CheckRange(data.size(), offset, length);
  std::uint8_t* p = Reserve(static_cast<std::size_t>(length));
  if (length > 0) std::memcpy(p, data.data() + offset, static_cast<std::size_t>(length));
  cursor_ = p + length;
}

void NetDataWriter::PutByteSource(std::span<const std::uint8_t> data) {
  PutRaw(data, 0, CheckedInt(data.size(), "byte array"));
}

void NetDataWriter::Put(const NetEndPoint& endPoint) {
  PutWhole([&] {
    Put(std::string_view(endPoint.address));
    Put(endPoint.port);
  });
}

}  // namespace peernet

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
}

void NetDataWriter::ResizeIfNeed(int newSize) {
  if (newSize < 0) throw std::length_error("NetDataWriter size overflow");
  auto want = static_cast<std::size_t>(newSize);
  if (data_.size() >= want) return;
  std::size_t capacity = data_.empty() ? 1 : data_.size();
  while (capacity < want) capacity = capacity > kMaxSize / 2 ? kMaxSize : capacity * 2;
  data_.resize(capacity);
}

void NetDataWriter::Reset(int size) {
  ResizeIfNeed(size);
  position_ = 0;
}

std::vector<std::uint8_t> NetDataWriter::CopyData() const {
  return {data_.begin(), data_.begin() + position_};
}

std::uint8_t* NetDataWriter::Reserve(std::size_t width) {
  const auto end = static_cast<std::size_t>(position_) + width;
  if (end > kMaxSize) throw std::length_error("NetDataWriter size overflow");
  if (autoResize_) {
    ResizeIfNeed(static_cast<int>(end));
  } else if (end > data_.size()) {
    throw std::out_of_range("NetDataWriter: write past the end of a fixed-size buffer");
  }
  return data_.data() + position_;
}

template <class T>
void NetDataWriter::PutFixedArray(std::span<const T> value) {
  const int count = CheckedInt(value.size(), "array");
  // One growth for the count and every element, then the elements one by one.
  if (autoResize_) ResizeIfNeed(CheckedInt(static_cast<std::size_t>(position_) + 4 + value.size() * sizeof(T), "array"));
  else Reserve(4 + value.size() * sizeof(T));
  PutFixed<std::int32_t>(count);
  for (const T& v : value) PutFixed<T>(v);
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
  position_ += 4 + count;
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

void NetDataWriter::PutArray(std::span<const std::string> value) {
  Put(CheckedInt(value.size(), "array"));
  for (const auto& s : value) Put(std::string_view(s));
}

void NetDataWriter::PutArray(std::span<const std::string> value, int maxLength) {
  Put(CheckedInt(value.size(), "array"));
  for (const auto& s : value) Put(std::string_view(s), maxLength);
}

void NetDataWriter::PutArray(std::span<const bool> value) { PutFixedArray<bool>(value); }
void NetDataWriter::PutArray(std::span<const std::int16_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::uint16_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::int32_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::uint32_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::int64_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const std::uint64_t> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const float> value) { PutFixedArray(value); }
void NetDataWriter::PutArray(std::span<const double> value) { PutFixedArray(value); }

void NetDataWriter::PutArray(const std::vector<bool>& value) {
  const int count = CheckedInt(value.size(), "array");
  Reserve(4 + value.size());
  PutFixed<std::int32_t>(count);
  for (bool v : value) Put(v);
}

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
  position_ += 4 + length;
}

void NetDataWriter::PutSBytesWithLength(std::span<const std::int8_t> data, int offset, int length) {
  PutBytesWithLength({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, offset, length);
}

void NetDataWriter::PutRaw(std::span<const std::uint8_t> data, int offset, int length) {
  CheckRange(data.size(), offset, length);
  std::uint8_t* p = Reserve(static_cast<std::size_t>(length));
  if (length > 0) std::memcpy(p, data.data() + offset, static_cast<std::size_t>(length));
  position_ += length;
}

void NetDataWriter::PutByteSource(std::span<const std::uint8_t> data) {
  PutRaw(data, 0, CheckedInt(data.size(), "byte array"));
}

void NetDataWriter::Put(const NetEndPoint& endPoint) {
  Put(std::string_view(endPoint.address));
  Put(endPoint.port);
}

}  // namespace peernet

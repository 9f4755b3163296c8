#pragma once
// NetDataReader: reads what NetDataWriter wrote, in the reader's ByteOrder, over the caller's bytes
// (no copy: the source must outlive the reader's use of it).
//
// The readable window is [UserDataOffset, RawDataSize). Every read is checked against the end of that
// window: a read past it throws std::out_of_range and leaves the position where it was. Counts taken
// from the wire are checked against the bytes that are left before anything is allocated, so a hostile
// count can neither read outside the data nor ask for a huge allocation. The TryGet… forms return false
// instead of throwing.

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "peernet/byte_order.h"
#include "peernet/net_data_writer.h"

namespace peernet {

class NetDataReader {
 public:
  explicit NetDataReader(ByteOrder byteOrder = ByteOrder::BigEndian) : byteOrder_(byteOrder) {}
  // The constructors and SetSource are inline, so that a reader made on the stack for one message lives in
  // registers: its position then costs no store and reload per value read.
  NetDataReader(std::span<const std::uint8_t> source, ByteOrder byteOrder = ByteOrder::BigEndian)
      : byteOrder_(byteOrder) {
    SetSource(source);
  }
  NetDataReader(std::span<const std::uint8_t> source, int offset, ByteOrder byteOrder = ByteOrder::BigEndian)
      : byteOrder_(byteOrder) {
    SetSource(source, offset);
  }
  NetDataReader(std::span<const std::uint8_t> source, int offset, int maxSize,
                ByteOrder byteOrder = ByteOrder::BigEndian)
      : byteOrder_(byteOrder) {
    SetSource(source, offset, maxSize);
  }

  // Reads what `writer` has written so far (its buffer, not a copy).
  void SetSource(const NetDataWriter& writer);
  void SetSource(std::span<const std::uint8_t> source) { SetSource(source, 0, CheckedSize(source.size())); }
  void SetSource(std::span<const std::uint8_t> source, int offset) {
    SetSource(source, offset, CheckedSize(source.size()));
  }
  // `maxSize` is the absolute end index of the readable data.
  void SetSource(std::span<const std::uint8_t> source, int offset, int maxSize) {
    const int size = CheckedSize(source.size());
    if (offset < 0 || maxSize < offset || maxSize > size) ThrowBadRange();
    data_ = source;
    position_ = offset;
    offset_ = offset;
    dataSize_ = maxSize;
  }
  void Clear();
  // Moves the position; reads after a skip past the end fail.
  void SkipBytes(int count) { position_ += count; }

  ByteOrder byteOrder() const { return byteOrder_; }
  std::span<const std::uint8_t> RawData() const { return data_; }
  int RawDataSize() const { return dataSize_; }
  int UserDataOffset() const { return offset_; }
  int UserDataSize() const { return dataSize_ - offset_; }
  bool IsNull() const { return data_.data() == nullptr; }
  int Position() const { return position_; }
  bool EndOfData() const { return position_ == dataSize_; }
  int AvailableBytes() const { return dataSize_ - position_; }

  bool GetBool() { return GetFixed<std::uint8_t>() != 0; }
  std::uint8_t GetByte() { return GetFixed<std::uint8_t>(); }
  std::int8_t GetSByte() { return GetFixed<std::int8_t>(); }
  char16_t GetChar() { return GetFixed<char16_t>(); }
  std::int16_t GetShort() { return GetFixed<std::int16_t>(); }
  std::uint16_t GetUShort() { return GetFixed<std::uint16_t>(); }
  std::int32_t GetInt() { return GetFixed<std::int32_t>(); }
  std::uint32_t GetUInt() { return GetFixed<std::uint32_t>(); }
  std::int64_t GetLong() { return GetFixed<std::int64_t>(); }
  std::uint64_t GetULong() { return GetFixed<std::uint64_t>(); }
  float GetFloat() { return GetFixed<float>(); }
  double GetDouble() { return GetFixed<double>(); }
  // A count of 0 or less gives the empty text; ill-formed UTF-8 becomes U+FFFD.
  std::string GetString();
  // The empty text when the count exceeds 2 × maxLength or the text has more than maxLength UTF-16 code
  // units; the position then stays just behind the count.
  std::string GetString(int maxLength);
  std::vector<std::string> GetStringArray();
  std::vector<std::string> GetStringArray(int maxLength);
  std::vector<bool> GetBoolArray();
  std::vector<std::int16_t> GetShortArray();
  std::vector<std::uint16_t> GetUShortArray();
  std::vector<std::int32_t> GetIntArray();
  std::vector<std::uint32_t> GetUIntArray();
  std::vector<std::int64_t> GetLongArray();
  std::vector<std::uint64_t> GetULongArray();
  std::vector<float> GetFloatArray();
  std::vector<double> GetDoubleArray();
  std::vector<std::uint8_t> GetByteArray();
  std::vector<std::int8_t> GetSByteArray();
  void GetBytes(std::span<std::uint8_t> destination, int count);
  void GetBytes(std::span<std::uint8_t> destination, int start, int count);
  // The bytes from the position to the end; the position moves to the end.
  std::vector<std::uint8_t> GetRemainingBytes();
  std::span<const std::uint8_t> GetRemainingBytesSegment();
  // The host read with GetString(1000), then the port. "localhost" gives the loopback address, a literal
  // address stays as written, any other host is looked up by name (std::invalid_argument
  // "Invalid address: " + host when that gives nothing).
  NetEndPoint GetNetEndPoint();

  bool PeekBool() const { return PeekFixed<std::uint8_t>() != 0; }
  std::uint8_t PeekByte() const { return PeekFixed<std::uint8_t>(); }
  std::int8_t PeekSByte() const { return PeekFixed<std::int8_t>(); }
  char16_t PeekChar() const { return PeekFixed<char16_t>(); }
  std::int16_t PeekShort() const { return PeekFixed<std::int16_t>(); }
  std::uint16_t PeekUShort() const { return PeekFixed<std::uint16_t>(); }
  std::int32_t PeekInt() const { return PeekFixed<std::int32_t>(); }
  std::uint32_t PeekUInt() const { return PeekFixed<std::uint32_t>(); }
  std::int64_t PeekLong() const { return PeekFixed<std::int64_t>(); }
  std::uint64_t PeekULong() const { return PeekFixed<std::uint64_t>(); }
  float PeekFloat() const { return PeekFixed<float>(); }
  double PeekDouble() const { return PeekFixed<double>(); }
  std::string PeekString() const;
  std::string PeekString(int maxLength) const;

  // True with the value when its width is available; else false, a zero result and the position kept.
  bool TryGetByte(std::uint8_t& result);
  bool TryGetSByte(std::int8_t& result);
  bool TryGetBool(bool& result);
  bool TryGetChar(char16_t& result);
  bool TryGetShort(std::int16_t& result);
  bool TryGetUShort(std::uint16_t& result);
  bool TryGetInt(std::int32_t& result);
  bool TryGetUInt(std::uint32_t& result);
  bool TryGetLong(std::int64_t& result);
  bool TryGetULong(std::uint64_t& result);
  bool TryGetFloat(float& result);
  bool TryGetDouble(double& result);
  // An empty optional stands for the null result of a failed read.
  bool TryGetString(std::optional<std::string>& result);
  bool TryGetStringArray(std::optional<std::vector<std::string>>& result);
  bool TryGetBytesWithLength(std::optional<std::vector<std::uint8_t>>& result);

 private:
  // Checks that `width` bytes are readable at the position and returns them; throws std::out_of_range.
  const std::uint8_t* Need(std::size_t width) const {
    // One unsigned compare: a negative position turns into a huge one and fails as well.
    if (std::uint64_t{static_cast<std::uint32_t>(position_)} + width > static_cast<std::uint64_t>(dataSize_))
      ThrowPastEnd();
    return data_.data() + position_;
  }
  [[noreturn]] static void ThrowPastEnd();
  [[noreturn]] static void ThrowTooLong();
  [[noreturn]] static void ThrowBadRange();
  static int CheckedSize(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) ThrowTooLong();
    return static_cast<int>(n);
  }
  template <class U>
  U PeekFixed() const {
    using Bits = FastBitConverter::BitsOf<U>;
    return std::bit_cast<U>(FastBitConverter::Load<Bits>(Need(sizeof(U)), byteOrder_));
  }
  template <class U>
  U GetFixed() {
    U v = PeekFixed<U>();
    position_ += static_cast<int>(sizeof(U));
    return v;
  }
  template <class T>
  std::vector<T> GetFixedArray();
  // The element count of an array whose elements take at least `minWidth` bytes each.
  std::size_t GetCount(std::size_t minWidth);
  // Reads a string at the position without moving it; returns the text and its byte count.
  std::string PeekStringAt(int maxLength, int& consumed) const;

  std::span<const std::uint8_t> data_;
  int position_ = 0;
  int dataSize_ = 0;
  int offset_ = 0;
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
};

}  // namespace peernet

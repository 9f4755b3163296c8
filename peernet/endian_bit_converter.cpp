/*
 * Turns numbers into bytes and back in either byte order. Typed writes and reads pass through one
 * 64-bit integer: CheckedCopy and CheckedFrom test the range, then call the virtual loop of the
 * little- or big-endian class, which does no checks. Floating-point values travel as their bit
 * patterns, and Decimal makes its own 16-byte check before four unchecked steps. A new type
 * therefore needs matching byte counts in both directions, not new loops.
 */
#include "peernet/endian_bit_converter.h"

#include <stdexcept>

namespace peernet {

const EndianBitConverter& EndianBitConverter::Little() {
  // Built on the first call and kept until the program ends, so callers may hold the reference;
  // C++ runs this construction once even when several threads arrive together.
  static const LittleEndianBitConverter instance;
  return instance;
}

const EndianBitConverter& EndianBitConverter::Big() {
  static const BigEndianBitConverter instance;
  return instance;
}

std::unique_ptr<EndianBitConverter> EndianBitConverter::GetBitConverter(ByteOrder order) {
  if (IsLittle(order)) return std::make_unique<LittleEndianBitConverter>();
  return std::make_unique<BigEndianBitConverter>();
}

// Starts at the most significant byte and shifts it up: 01 02 gives (1 << 8) | 2 = 258. Fewer than
// 8 bytes are not sign-extended, so FF FE gives 65534 and the cast in ToInt16 makes it -2.
std::int64_t BigEndianBitConverter::FromBytes(std::span<const std::uint8_t> buffer, std::size_t startIndex,
                                              int bytesToConvert) const {
  std::uint64_t v = 0;
  for (int i = 0; i < bytesToConvert; ++i) v = (v << 8) | buffer[startIndex + static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(v);
}

void BigEndianBitConverter::CopyBytesImpl(std::int64_t value, int bytes, std::span<std::uint8_t> buffer,
                                          std::size_t index) const {
  auto v = static_cast<std::uint64_t>(value);
  // The lowest byte goes to the last place: for 0x0102 in two bytes, 02 is written at index + 1,
  // then 01 at index.
  for (int i = bytes - 1; i >= 0; --i) {
    buffer[index + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

std::int64_t LittleEndianBitConverter::FromBytes(std::span<const std::uint8_t> buffer, std::size_t startIndex,
                                                 int bytesToConvert) const {
  std::uint64_t v = 0;
  // Walks from the last byte, the most significant one here, down to the first: 01 02 gives (2 <<
  // 8) | 1 = 513.
  for (int i = bytesToConvert - 1; i >= 0; --i) v = (v << 8) | buffer[startIndex + static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(v);
}

// The lowest byte goes first, so 0x0102 in two bytes becomes 02 01. Bits above the requested width
// are dropped, which is how a sign-extended -2 fits as FE FF.
void LittleEndianBitConverter::CopyBytesImpl(std::int64_t value, int bytes, std::span<std::uint8_t> buffer,
                                             std::size_t index) const {
  auto v = static_cast<std::uint64_t>(value);
  for (int i = 0; i < bytes; ++i) {
    buffer[index + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

void EndianBitConverter::CheckedCopy(std::int64_t value, int bytes, std::span<std::uint8_t> buffer,
                                     std::size_t index) const {
  // Only a span with a null pointer and no bytes counts as a missing buffer; an empty one with an
  // address falls to the range check.
  if (buffer.data() == nullptr && buffer.empty()) throw std::invalid_argument("buffer: Byte array must not be null");
  // The index is compared first because the sizes are unsigned: past the end, the subtraction
  // would wrap to a huge number and pass. With 4 bytes, index 3 and a 2-byte value, 1 < 2 throws.
  if (index > buffer.size() || buffer.size() - index < static_cast<std::size_t>(bytes)) {
    throw std::out_of_range("Buffer not big enough for value");
  }
  CopyBytesImpl(value, bytes, buffer, index);
}

std::int64_t EndianBitConverter::CheckedFrom(std::span<const std::uint8_t> value, std::size_t startIndex,
                                             int bytes) const {
  if (value.data() == nullptr && value.empty()) throw std::invalid_argument("value");
  // The size test comes first to keep size minus bytes from wrapping. For 2 bytes out of 4, start
  // 2 is the last that passes and 3 throws.
  if (value.size() < static_cast<std::size_t>(bytes) || startIndex > value.size() - static_cast<std::size_t>(bytes)) {
    throw std::out_of_range("startIndex");
  }
  return FromBytes(value, startIndex, bytes);
}

namespace {
// T picks the CopyBytes overload, and sizeof(T) must equal the byte count that overload writes: a
// smaller vector makes it throw, a larger one keeps trailing zeros.
template <class T>
std::vector<std::uint8_t> MakeBytes(const EndianBitConverter& c, T value) {
  std::vector<std::uint8_t> out(sizeof(T));
  c.CopyBytes(value, out, 0);
  return out;
}
}  // namespace

std::vector<std::uint8_t> EndianBitConverter::GetBytes(bool value) const { return {static_cast<std::uint8_t>(value ? 1 : 0)}; }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(char16_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::int16_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::uint16_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::int32_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::uint32_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::int64_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::uint64_t value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(float value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(double value) const { return MakeBytes(*this, value); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(const Decimal& value) const {
  std::vector<std::uint8_t> out(16);
  CopyBytes(value, out, 0);
  return out;
}

void EndianBitConverter::CopyBytes(bool value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value ? 1 : 0, 1, buffer, index);
}
void EndianBitConverter::CopyBytes(char16_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value, 2, buffer, index);
}
void EndianBitConverter::CopyBytes(std::int16_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value, 2, buffer, index);
}
void EndianBitConverter::CopyBytes(std::uint16_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value, 2, buffer, index);
}
void EndianBitConverter::CopyBytes(std::int32_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value, 4, buffer, index);
}
void EndianBitConverter::CopyBytes(std::uint32_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value, 4, buffer, index);
}
void EndianBitConverter::CopyBytes(std::int64_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(value, 8, buffer, index);
}
void EndianBitConverter::CopyBytes(std::uint64_t value, std::span<std::uint8_t> buffer, std::size_t index) const {
  // Values above the int64 maximum turn negative in the cast but keep their bits, and ToUInt64
  // casts them back.
  CheckedCopy(static_cast<std::int64_t>(value), 8, buffer, index);
}
void EndianBitConverter::CopyBytes(float value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(SingleToInt32Bits(value), 4, buffer, index);
}
void EndianBitConverter::CopyBytes(double value, std::span<std::uint8_t> buffer, std::size_t index) const {
  CheckedCopy(DoubleToInt64Bits(value), 8, buffer, index);
}
void EndianBitConverter::CopyBytes(const Decimal& value, std::span<std::uint8_t> buffer, std::size_t index) const {
  // All 16 bytes are checked before the first is written, so a short buffer is left untouched. A
  // null buffer also ends here as out_of_range, unlike in CheckedCopy.
  if (index > buffer.size() || buffer.size() - index < 16) throw std::out_of_range("Buffer not big enough for value");
  // The byte order applies inside each 4-byte part; the parts themselves run from bits[0] to
  // bits[3] in both converters.
  for (std::size_t i = 0; i < 4; ++i) CopyBytesImpl(value.bits[i], 4, buffer, index + 4 * i);
}

bool EndianBitConverter::ToBoolean(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  // Any non-zero byte reads as true, though CopyBytes writes only 0 or 1.
  return CheckedFrom(value, startIndex, 1) != 0;
}
char16_t EndianBitConverter::ToChar(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return static_cast<char16_t>(CheckedFrom(value, startIndex, 2));
}
std::int16_t EndianBitConverter::ToInt16(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return static_cast<std::int16_t>(CheckedFrom(value, startIndex, 2));
}
std::uint16_t EndianBitConverter::ToUInt16(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return static_cast<std::uint16_t>(CheckedFrom(value, startIndex, 2));
}
std::int32_t EndianBitConverter::ToInt32(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return static_cast<std::int32_t>(CheckedFrom(value, startIndex, 4));
}
std::uint32_t EndianBitConverter::ToUInt32(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return static_cast<std::uint32_t>(CheckedFrom(value, startIndex, 4));
}
std::int64_t EndianBitConverter::ToInt64(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return CheckedFrom(value, startIndex, 8);
}
std::uint64_t EndianBitConverter::ToUInt64(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return static_cast<std::uint64_t>(CheckedFrom(value, startIndex, 8));
}
float EndianBitConverter::ToSingle(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return Int32BitsToSingle(ToInt32(value, startIndex));
}
double EndianBitConverter::ToDouble(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  return Int64BitsToDouble(ToInt64(value, startIndex));
}
Decimal EndianBitConverter::ToDecimal(std::span<const std::uint8_t> value, std::size_t startIndex) const {
  if (value.size() < 16 || startIndex > value.size() - 16) throw std::out_of_range("startIndex");
  Decimal d;
  for (std::size_t i = 0; i < 4; ++i) d.bits[i] = static_cast<std::int32_t>(FromBytes(value, startIndex + 4 * i, 4));
  return d;
}

std::string EndianBitConverter::ToString(std::span<const std::uint8_t> value) { return ToString(value, 0); }

std::string EndianBitConverter::ToString(std::span<const std::uint8_t> value, std::size_t startIndex) {
  // A start equal to the size is allowed and gives an empty string.
  if (startIndex > value.size()) throw std::out_of_range("startIndex");
  return ToString(value, startIndex, value.size() - startIndex);
}

std::string EndianBitConverter::ToString(std::span<const std::uint8_t> value, std::size_t startIndex,
                                         std::size_t length) {
  if (startIndex > value.size()) throw std::out_of_range("startIndex");
  // Compared by subtraction so that a huge length cannot overflow startIndex + length; the test
  // above keeps the difference from wrapping.
  if (length > value.size() - startIndex) throw std::out_of_range("length");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(length * 3);
  for (std::size_t i = 0; i < length; ++i) {
    // The dash goes before each pair but the first: bytes 0A FF 10 from start 1 with length 2 give
    // FF-10.
    if (i) out.push_back('-');
    std::uint8_t b = value[startIndex + i];
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace peernet

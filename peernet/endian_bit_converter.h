#pragma once
// EndianBitConverter: values to byte arrays and back in a chosen byte order, with argument checks.
// FastBitConverter: the unchecked inner loops the writer and reader use on their own buffers.
//
// The hot paths (NetDataWriter, NetDataReader) call the inline helpers at the bottom directly; the
// converter classes are the checked, general-purpose form for callers that hold loose arrays.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <span>
#include <string>
#include <vector>

#include "peernet/byte_order.h"

namespace peernet {

// The 16-byte decimal of the peer wire: its four 32-bit parts (low, middle, high, flags), each in the
// converter's order. Nothing in this system does decimal arithmetic; the record only carries the bits.
struct Decimal {
  std::array<std::int32_t, 4> bits{};
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

class EndianBitConverter {
 public:
  virtual ~EndianBitConverter() = default;

  virtual bool IsLittleEndian() const = 0;
  virtual ByteOrder byteOrder() const = 0;

  // The shared instances; they hold no state.
  static const EndianBitConverter& Little();
  static const EndianBitConverter& Big();
  // A new converter: little-endian for any non-zero order.
  static std::unique_ptr<EndianBitConverter> GetBitConverter(ByteOrder order);

  // Folds `bytesToConvert` bytes starting at `startIndex` into an integer in this order. Unchecked:
  // the To… operations check first.
  virtual std::int64_t FromBytes(std::span<const std::uint8_t> buffer, std::size_t startIndex,
                                 int bytesToConvert) const = 0;

  std::vector<std::uint8_t> GetBytes(bool value) const;
  std::vector<std::uint8_t> GetBytes(char16_t value) const;
  std::vector<std::uint8_t> GetBytes(std::int16_t value) const;
  std::vector<std::uint8_t> GetBytes(std::uint16_t value) const;
  std::vector<std::uint8_t> GetBytes(std::int32_t value) const;
  std::vector<std::uint8_t> GetBytes(std::uint32_t value) const;
  std::vector<std::uint8_t> GetBytes(std::int64_t value) const;
  std::vector<std::uint8_t> GetBytes(std::uint64_t value) const;
  std::vector<std::uint8_t> GetBytes(float value) const;
  std::vector<std::uint8_t> GetBytes(double value) const;
  std::vector<std::uint8_t> GetBytes(const Decimal& value) const;

  // Writes into `buffer` at `index`; throws std::out_of_range "Buffer not big enough for value".
  void CopyBytes(bool value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(char16_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(std::int16_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(std::uint16_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(std::int32_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(std::uint32_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(std::int64_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(std::uint64_t value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(float value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(double value, std::span<std::uint8_t> buffer, std::size_t index) const;
  void CopyBytes(const Decimal& value, std::span<std::uint8_t> buffer, std::size_t index) const;

  // Reads at `startIndex`; throws std::out_of_range "startIndex" when the value does not fit.
  bool ToBoolean(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  char16_t ToChar(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  std::int16_t ToInt16(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  std::uint16_t ToUInt16(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  std::int32_t ToInt32(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  std::uint32_t ToUInt32(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  std::int64_t ToInt64(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  std::uint64_t ToUInt64(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  float ToSingle(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  double ToDouble(std::span<const std::uint8_t> value, std::size_t startIndex) const;
  Decimal ToDecimal(std::span<const std::uint8_t> value, std::size_t startIndex) const;

  // Upper-case hexadecimal pairs joined by "-": "0A-FF-10".
  static std::string ToString(std::span<const std::uint8_t> value);
  static std::string ToString(std::span<const std::uint8_t> value, std::size_t startIndex);
  static std::string ToString(std::span<const std::uint8_t> value, std::size_t startIndex, std::size_t length);

  static std::int64_t DoubleToInt64Bits(double v) { return std::bit_cast<std::int64_t>(v); }
  static double Int64BitsToDouble(std::int64_t v) { return std::bit_cast<double>(v); }
  static std::int32_t SingleToInt32Bits(float v) { return std::bit_cast<std::int32_t>(v); }
  static float Int32BitsToSingle(std::int32_t v) { return std::bit_cast<float>(v); }

 protected:
  // Writes the low `bytes` bytes of `value` at `index` in this order. Unchecked.
  virtual void CopyBytesImpl(std::int64_t value, int bytes, std::span<std::uint8_t> buffer,
                             std::size_t index) const = 0;

 private:
  void CheckedCopy(std::int64_t value, int bytes, std::span<std::uint8_t> buffer, std::size_t index) const;
  std::int64_t CheckedFrom(std::span<const std::uint8_t> value, std::size_t startIndex, int bytes) const;
};

class BigEndianBitConverter final : public EndianBitConverter {
 public:
  bool IsLittleEndian() const override { return false; }
  ByteOrder byteOrder() const override { return ByteOrder::BigEndian; }
  std::int64_t FromBytes(std::span<const std::uint8_t> buffer, std::size_t startIndex,
                         int bytesToConvert) const override;

 protected:
  void CopyBytesImpl(std::int64_t value, int bytes, std::span<std::uint8_t> buffer,
                     std::size_t index) const override;
};

class LittleEndianBitConverter final : public EndianBitConverter {
 public:
  bool IsLittleEndian() const override { return true; }
  ByteOrder byteOrder() const override { return ByteOrder::LittleEndian; }
  std::int64_t FromBytes(std::span<const std::uint8_t> buffer, std::size_t startIndex,
                         int bytesToConvert) const override;

 protected:
  void CopyBytesImpl(std::int64_t value, int bytes, std::span<std::uint8_t> buffer,
                     std::size_t index) const override;
};

// The unchecked inner loops: the caller has made sure `sizeof(U)` bytes fit at `p`. U is an unsigned
// integer of 1, 2, 4 or 8 bytes, turned with a byte swap when the wanted order is not the machine's;
// compilers reduce each to one load or store and at most one bswap.
namespace FastBitConverter {

template <class U>
constexpr U Swap(U v) {
  static_assert(std::is_unsigned_v<U>);
  if constexpr (sizeof(U) == 1) return v;
  else if constexpr (sizeof(U) == 2) return static_cast<U>(__builtin_bswap16(v));
  else if constexpr (sizeof(U) == 4) return static_cast<U>(__builtin_bswap32(v));
  else return static_cast<U>(__builtin_bswap64(v));
}

// `v` in (or from) the wire form of `order`: the same operation both ways.
template <class U>
constexpr U InOrder(U v, ByteOrder order) {
  constexpr bool nativeLittle = std::endian::native == std::endian::little;
  return IsLittle(order) == nativeLittle ? v : Swap(v);
}

// An integer at any address. Storing through it is an integer store, not a char one: it cannot alias
// the writer's own pointers, which memcpy into a uint8_t buffer (a char-typed store) may.
template <class U>
struct [[gnu::packed]] Unaligned {
  U value;
};

template <class U>
inline void Store(std::uint8_t* p, U value, ByteOrder order) {
  reinterpret_cast<Unaligned<U>*>(p)->value = InOrder(value, order);
}

// Loads stay memcpy (char-typed): a load clobbers nothing, so it costs the reader no reloads, and it
// reads bytes whatever type last stored them (an int64 written, then read back as two int32).
template <class U>
inline U Load(const std::uint8_t* p, ByteOrder order) {
  U wire;
  std::memcpy(&wire, p, sizeof(U));
  return InOrder(wire, order);
}

// The unsigned integer of the same width as T (the form a value is stored in).
template <class T>
using BitsOf = std::conditional_t<sizeof(T) == 1, std::uint8_t,
               std::conditional_t<sizeof(T) == 2, std::uint16_t,
               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

}  // namespace FastBitConverter

}  // namespace peernet

#pragma once
// The byte order of every multi-byte value on the peer wire. Both default configurations use
// big-endian; any value other than 0 counts as little-endian, so a stray byte never picks a third order.
// (The protocol's names BIG_ENDIAN and LITTLE_ENDIAN are C library macros, hence BigEndian and
// LittleEndian here; the values 0 and 1 are the protocol's.)

#include <cstdint>

namespace peernet {

enum class ByteOrder : std::uint8_t { BigEndian = 0, LittleEndian = 1 };

constexpr bool IsLittle(ByteOrder order) { return static_cast<std::uint8_t>(order) != 0; }

}  // namespace peernet

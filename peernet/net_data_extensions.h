#pragma once
// Extensions of the writer and reader: lists of messages, the engine's value types and the packed
// variable-length unsigned integers.
//
// Packed form (multi-byte tails least significant byte first, whatever the buffer's order):
//   0 … 240        one byte v
//   241 … 2287     241 + (v − 240) / 256, then (v − 240) mod 256
//   2288 … 67823   249, then (v − 2288) / 256, then (v − 2288) mod 256
//   below 2^24 … below 2^56   250 … 254, then 3 … 7 bytes of v
//   otherwise      255, then 8 bytes of v

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/math/math.h"
#include "peernet/net_data_reader.h"
#include "peernet/net_data_writer.h"
#include "peernet/net_serializable.h"

namespace peernet {

// int32 count (0 for an empty list, and then nothing more), then each item's own fields in list order,
// with no per-item type name.
template <NetSerializableValue T>
void PutListData(NetDataWriter& writer, std::span<const T> list) {
  writer.Put(static_cast<std::int32_t>(list.size()));
  for (const T& item : list) item.Serialize(writer);
}

// A count of 0 or less gives an empty list. A count larger than the bytes left is refused before
// anything is made: every listed message writes at least one byte, and a hostile count must not make
// the reader build millions of empty items.
template <NetSerializableValue T>
std::vector<T> GetListData(NetDataReader& reader) {
  const std::int32_t count = reader.GetInt();
  std::vector<T> out;
  if (count <= 0) return out;
  if (count > reader.AvailableBytes())
    throw std::out_of_range("GetListData: count " + std::to_string(count) + " exceeds the data");
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    T item{};
    item.Deserialize(reader);
    out.push_back(std::move(item));
  }
  return out;
}

// A colour is 4 bytes r, g, b, a: each component × 100, truncated toward zero and kept modulo 256.
void Put(NetDataWriter& writer, const engine::Color& value);
// A rotation is its three Euler angles (degrees).
void Put(NetDataWriter& writer, const engine::Quaternion& value);
void Put(NetDataWriter& writer, const engine::Vector2& value);
void Put(NetDataWriter& writer, const engine::Vector3& value);
void Put(NetDataWriter& writer, const engine::Vector4& value);
void Put(NetDataWriter& writer, const engine::Vector2Int& value);
void Put(NetDataWriter& writer, const engine::Vector3Int& value);

engine::Color GetColor(NetDataReader& reader);
// The rotation from the three angles; the identity when all three are zero.
engine::Quaternion GetQuaternion(NetDataReader& reader);
engine::Vector2 GetVector2(NetDataReader& reader);
engine::Vector3 GetVector3(NetDataReader& reader);
engine::Vector4 GetVector4(NetDataReader& reader);
engine::Vector2Int GetVector2Int(NetDataReader& reader);
engine::Vector3Int GetVector3Int(NetDataReader& reader);

void PutPackedULong(NetDataWriter& writer, std::uint64_t value);
void PutPackedUInt(NetDataWriter& writer, std::uint32_t value);
void PutPackedUShort(NetDataWriter& writer, std::uint16_t value);
std::uint64_t GetPackedULong(NetDataReader& reader);
std::uint32_t GetPackedUInt(NetDataReader& reader);
std::uint16_t GetPackedUShort(NetDataReader& reader);

}  // namespace peernet

#pragma once
// PutValue and GetValue: one value written or read by its exact run-time type, for callers that hold
// a type-erased engine::Value (the serializer writes the message type name with it).
//
// The types, tested in this order: bool, bool list, byte, byte list (with its length), char16_t,
// double, double list, float, float list, int32, int32 list, int64, int64 list, int8, int16, int16 list,
// string, uint32, uint32 list, uint64, uint64 list, uint16, uint16 list, colour, rotation, Vector2,
// Vector2Int, Vector3, Vector3Int, Vector4; then any class that is an INetSerializable (its own
// Serialize and Deserialize; a read makes a default instance first). Lists are std::vector.

#include "engine/reflect/value.h"
#include "engine/reflect/type_info.h"
#include "peernet/net_data_reader.h"
#include "peernet/net_data_writer.h"

namespace peernet {

// An empty value writes nothing and logs "PutValue is null" on the engine log as an error. A type not
// in the list throws std::invalid_argument "NetDataReader cannot write type " + its simple name.
void PutValue(NetDataWriter& writer, const engine::Value& value);

// A type not in the list throws std::invalid_argument "NetDataReader cannot read type " + its simple
// name; what the reader throws passes through.
engine::Value GetValue(NetDataReader& reader, const engine::TypeInfo& type);

}  // namespace peernet

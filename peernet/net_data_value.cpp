/*
 * Writes and reads a single type-erased value by looking its run-time type up in a static table of
 * codecs. Each table entry pairs a writer function with the reader function that undoes it. A type
 * without an entry is tried as an INetSerializable, which does its own writing and reading, and
 * failing that the call throws. No type tag is written here, so whoever calls GetValue has to know
 * from elsewhere which type was put.
 */
#include "peernet/net_data_value.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "peernet/net_data_extensions.h"
#include "peernet/net_serializable.h"

namespace peernet {
namespace {

// get has to consume exactly the bytes put wrote, or the values behind it are read from the wrong
// position. A new table entry needs both halves to agree on width and count.
struct Codec {
  // Compared by address, so a lookup succeeds only with the very TypeInfo object that TypeOf
  // returns for the type.
  const engine::TypeInfo* type;
  void (*put)(NetDataWriter&, const engine::Value&);
  engine::Value (*get)(NetDataReader&);
};

// T selects the Put overload and with it the width on the wire: int16_t takes 2 bytes, which
// GetShort reads back.
template <class T>
void PutScalar(NetDataWriter& w, const engine::Value& v) {
  w.Put(v.As<T>());
}

template <class T>
void PutList(NetDataWriter& w, const engine::Value& v) {
  w.PutArray(v.As<std::vector<T>>());
}

// Uses the free Put functions for engine types rather than a member of the writer.
template <class T>
void PutEngine(NetDataWriter& w, const engine::Value& v) {
  Put(w, v.As<T>());
}

// The codecs in the order a value's type is tested.
const std::vector<Codec>& Codecs() {
  using engine::TypeOf;
  using engine::Value;
  // Built once, on the first call; the language makes that initialization thread-safe. The lambdas
  // capture nothing, which is what lets them convert to the plain function pointers in Codec. Byte
  // lists go through PutBytes, whose length prefix GetByteArray expects.
  static const std::vector<Codec> codecs = {
      {&TypeOf<bool>(), &PutScalar<bool>, [](NetDataReader& r) { return Value(r.GetBool()); }},
      {&TypeOf<std::vector<bool>>(), &PutList<bool>, [](NetDataReader& r) { return Value(r.GetBoolArray()); }},
      {&TypeOf<std::uint8_t>(), &PutScalar<std::uint8_t>, [](NetDataReader& r) { return Value(r.GetByte()); }},
      {&TypeOf<std::vector<std::uint8_t>>(),
       [](NetDataWriter& w, const Value& v) { w.PutBytes(v.As<std::vector<std::uint8_t>>()); },
       [](NetDataReader& r) { return Value(r.GetByteArray()); }},
      {&TypeOf<char16_t>(), &PutScalar<char16_t>, [](NetDataReader& r) { return Value(r.GetChar()); }},
      {&TypeOf<double>(), &PutScalar<double>, [](NetDataReader& r) { return Value(r.GetDouble()); }},
      {&TypeOf<std::vector<double>>(), &PutList<double>, [](NetDataReader& r) { return Value(r.GetDoubleArray()); }},
      {&TypeOf<float>(), &PutScalar<float>, [](NetDataReader& r) { return Value(r.GetFloat()); }},
      {&TypeOf<std::vector<float>>(), &PutList<float>, [](NetDataReader& r) { return Value(r.GetFloatArray()); }},
      {&TypeOf<std::int32_t>(), &PutScalar<std::int32_t>, [](NetDataReader& r) { return Value(r.GetInt()); }},
      {&TypeOf<std::vector<std::int32_t>>(), &PutList<std::int32_t>,
       [](NetDataReader& r) { return Value(r.GetIntArray()); }},
      {&TypeOf<std::int64_t>(), &PutScalar<std::int64_t>, [](NetDataReader& r) { return Value(r.GetLong()); }},
      {&TypeOf<std::vector<std::int64_t>>(), &PutList<std::int64_t>,
       [](NetDataReader& r) { return Value(r.GetLongArray()); }},
      {&TypeOf<std::int8_t>(), &PutScalar<std::int8_t>, [](NetDataReader& r) { return Value(r.GetSByte()); }},
      {&TypeOf<std::int16_t>(), &PutScalar<std::int16_t>, [](NetDataReader& r) { return Value(r.GetShort()); }},
      {&TypeOf<std::vector<std::int16_t>>(), &PutList<std::int16_t>,
       [](NetDataReader& r) { return Value(r.GetShortArray()); }},
      {&TypeOf<std::string>(), [](NetDataWriter& w, const Value& v) { w.Put(v.As<std::string>()); },
       [](NetDataReader& r) { return Value(r.GetString()); }},
      {&TypeOf<std::uint32_t>(), &PutScalar<std::uint32_t>, [](NetDataReader& r) { return Value(r.GetUInt()); }},
      {&TypeOf<std::vector<std::uint32_t>>(), &PutList<std::uint32_t>,
       [](NetDataReader& r) { return Value(r.GetUIntArray()); }},
      {&TypeOf<std::uint64_t>(), &PutScalar<std::uint64_t>, [](NetDataReader& r) { return Value(r.GetULong()); }},
      {&TypeOf<std::vector<std::uint64_t>>(), &PutList<std::uint64_t>,
       [](NetDataReader& r) { return Value(r.GetULongArray()); }},
      {&TypeOf<std::uint16_t>(), &PutScalar<std::uint16_t>, [](NetDataReader& r) { return Value(r.GetUShort()); }},
      {&TypeOf<std::vector<std::uint16_t>>(), &PutList<std::uint16_t>,
       [](NetDataReader& r) { return Value(r.GetUShortArray()); }},
      {&TypeOf<engine::Color>(), &PutEngine<engine::Color>, [](NetDataReader& r) { return Value(GetColor(r)); }},
      {&TypeOf<engine::Quaternion>(), &PutEngine<engine::Quaternion>,
       [](NetDataReader& r) { return Value(GetQuaternion(r)); }},
      {&TypeOf<engine::Vector2>(), &PutEngine<engine::Vector2>, [](NetDataReader& r) { return Value(GetVector2(r)); }},
      {&TypeOf<engine::Vector2Int>(), &PutEngine<engine::Vector2Int>,
       [](NetDataReader& r) { return Value(GetVector2Int(r)); }},
      {&TypeOf<engine::Vector3>(), &PutEngine<engine::Vector3>, [](NetDataReader& r) { return Value(GetVector3(r)); }},
      {&TypeOf<engine::Vector3Int>(), &PutEngine<engine::Vector3Int>,
       [](NetDataReader& r) { return Value(GetVector3Int(r)); }},
      {&TypeOf<engine::Vector4>(), &PutEngine<engine::Vector4>, [](NetDataReader& r) { return Value(GetVector4(r)); }},
  };
  return codecs;
}

// Exact matches only: a class derived from a listed type is not found. The returned pointer refers
// to the static table, so it stays valid after the call.
const Codec* FindCodec(const engine::TypeInfo& type) {
  for (const auto& c : Codecs())
    if (c.type == &type) return &c;
  return nullptr;
}

// The INetSerializable part of a held message: a message object itself, or a shared pointer to one.
const INetSerializable* AsSerializable(const engine::Value& value) {
  if (const auto* direct = value.TryGet<INetSerializable>()) return direct;
  // PutValue has turned empty values away before this, so there is a type to dereference.
  const engine::TypeInfo& type = *value.Type();
  if (type.kind == engine::TypeKind::Pointer && type.pointer != nullptr) {
    const engine::Pointee p = type.pointer->get(value.Data());
    // Upcast does the conversion because a base part can lie at another address than the whole
    // object; casting p.address directly could point at the wrong bytes. A pointer without a
    // target falls through to nullptr, and PutValue then throws.
    if (p.address && p.type) return static_cast<const INetSerializable*>(p.type->Upcast(p.address, engine::TypeOf<INetSerializable>()));
  }
  return nullptr;
}

}  // namespace

// The empty test has to come first, as the later steps dereference Type(). Codecs are tried before
// INetSerializable, so a type with a table entry uses that entry.
void PutValue(NetDataWriter& writer, const engine::Value& value) {
  if (value.Empty()) {
    engine::Debug::LogError("PutValue is null");
    return;
  }
  if (const Codec* codec = FindCodec(*value.Type())) {
    codec->put(writer, value);
    return;
  }
  if (const INetSerializable* message = AsSerializable(value)) {
    message->Serialize(writer);
    return;
  }
  throw std::invalid_argument("NetDataReader cannot write type " + value.Type()->name);
}

engine::Value GetValue(NetDataReader& reader, const engine::TypeInfo& type) {
  if (const Codec* codec = FindCodec(type)) return codec->get(reader);
  // Only class types are built here, while PutValue also writes through a pointer. A message put
  // through a shared pointer is therefore read back with the message's own class type, and the
  // result holds the object, not a pointer.
  if (type.kind == engine::TypeKind::Class && type.IsA(engine::TypeOf<INetSerializable>()) && type.Creatable()) {
    engine::Value made = engine::Value::Default(type);
    // message points into made, so Deserialize fills the very instance that is returned. If it
    // throws, made is destroyed and the reader stays wherever Deserialize had got to.
    if (auto* message = made.TryGet<INetSerializable>()) {
      message->Deserialize(reader);
      return made;
    }
  }
  throw std::invalid_argument("NetDataReader cannot read type " + type.name);
}

}  // namespace peernet

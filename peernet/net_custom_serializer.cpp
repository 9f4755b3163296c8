/*
 * Writes messages behind their type name and rebuilds them from it. Init must run first, because
 * it fills the name table that Deserialize searches. Serialize does not consult that table: it
 * writes whatever name the caller passes, usually the one from GetMsgType.
 */
#include "peernet/net_custom_serializer.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/reflect/type_name.h"
#include "engine/reflect/type_registry.h"
#include "peernet/net_configuration.h"
#include "peernet/net_data_value.h"
#include "peernet/net_debug.h"

namespace peernet {

void NetCustomSerializer::Init(const NetConfiguration& configuration) { Init(configuration.byteOrder()); }

std::map<std::string, const engine::TypeInfo*, std::less<>> NetCustomSerializer::BuildTable(
    std::span<const engine::TypeInfo* const> types) {
  std::map<std::string, const engine::TypeInfo*, std::less<>> found;
  for (const engine::TypeInfo* type : types) {
    // On a clash emplace leaves the first entry in place, so the error can name both types:
    // a::Ping and b::Ping would both claim Ping.
    auto [it, added] = found.emplace(type->name, type);
    if (!added) {
      throw std::logic_error("two message types share the simple name " + type->name + ": " + it->second->full_name +
                             " and " + type->full_name);
    }
  }
  return found;
}

void NetCustomSerializer::Init(ByteOrder byteOrder) {
  byteOrder_ = byteOrder;
  // The table is a snapshot: types registered later are unknown until Init runs again. If
  // BuildTable throws, the previous table stays.
  typeDic_ = BuildTable(engine::TypeRegistry::Instance().DerivedFrom(engine::TypeOf<INetSerializable>()));
}

std::string NetCustomSerializer::GetMsgType(const INetSerializable& data) const {
  // On a reference to a polymorphic object typeid gives the run-time type, not INetSerializable.
  const std::type_info& id = typeid(data);
  if (const engine::TypeInfo* type = engine::detail::FindRegisteredType(id)) return type->name;
  // An unregistered type still gets a name to send, but Deserialize accepts only names in its
  // table.
  return std::string(engine::SimpleNameOf(engine::DemangledName(id)));
}

std::vector<std::uint8_t> NetCustomSerializer::Serialize(std::string_view msgType, const INetSerializable* data) const {
  NetDataWriter writer(true, 64, byteOrder_);
  PutValue(writer, engine::Value(std::string(msgType)));
  if (data != nullptr) {
    data->Serialize(writer);
  } else {
    NetDebug::LogError("cant change INetSerializable");
  }
  return writer.CopyData();
}

std::shared_ptr<INetSerializable> NetCustomSerializer::Deserialize(std::span<const std::uint8_t> datas,
                                                                   std::string& msgType) const {
  NetDataReader reader(datas, byteOrder_);
  // Set before the lookup, so the caller learns the name even when the result is null.
  msgType = reader.GetString();
  auto it = typeDic_.find(msgType);
  if (it == typeDic_.end()) {
    NetDebug::LogError("No msgType:" + msgType);
    return nullptr;
  }
  // The simple name is only the wire key; creation uses the unique full name.
  std::shared_ptr<INetSerializable> message =
      engine::TypeRegistry::Instance().CreateOrThrow<INetSerializable>(it->second->full_name);
  // The reader already stands just after the name, where the message's fields begin.
  message->Deserialize(reader);
  return message;
}

}  // namespace peernet

#pragma once
// NetCustomSerializer: a message body is the message's simple type name as a string (int32 UTF-8 byte
// count, then the bytes), then the message's own fields as its Serialize writes them. So any registered
// INetSerializable type can travel without a table of numeric ids.
//
// Init takes every registered, creatable type that is an INetSerializable (directly or through a base)
// into its table under its simple name; two with one simple name make Init throw. Only types in that
// table are ever created from a name read off the wire.

#include <map>
#include <string>

#include "engine/reflect/type_info.h"
#include "peernet/byte_order.h"
#include "peernet/net_msg_serializer.h"

namespace peernet {

class NetCustomSerializer : public INetMsgSerializer {
 public:
  void Init(const NetConfiguration& configuration) override;
  // Also usable without a configuration (tests, tools).
  void Init(ByteOrder byteOrder);

  // The simple name of the object's run-time type.
  std::string GetMsgType(const INetSerializable& data) const override;
  // A null `data` logs "cant change INetSerializable" and writes the type name alone.
  std::vector<std::uint8_t> Serialize(std::string_view msgType, const INetSerializable* data) const override;
  // An unknown name logs "No msgType:" + the name and gives null; what the message's own Deserialize
  // throws (a short body) passes to the caller.
  std::shared_ptr<INetSerializable> Deserialize(std::span<const std::uint8_t> datas,
                                                std::string& msgType) const override;

  const std::map<std::string, const engine::TypeInfo*, std::less<>>& Types() const { return typeDic_; }

  // The table of `types` by simple name; a repeated simple name throws std::logic_error.
  static std::map<std::string, const engine::TypeInfo*, std::less<>> BuildTable(
      std::span<const engine::TypeInfo* const> types);

 private:
  std::map<std::string, const engine::TypeInfo*, std::less<>> typeDic_;
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
};

}  // namespace peernet

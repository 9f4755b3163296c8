#pragma once
// INetSerializable: a message of the peer stack writes and reads its own fields, in one fixed order.
// A message type has a parameterless constructor, so the receiver can make one before reading it.
//
// A message type names INetSerializable as its described base and is registered with the type
// registry; the serializer finds every such type by that link and puts its simple name on the wire:
//
//   struct Logout2Server : peernet::INetSerializable { ... };
//   BOOST_DESCRIBE_STRUCT(Logout2Server, (peernet::INetSerializable), ())
//   engine::TypeRegistry::Instance().Register<Logout2Server>();

#include <boost/describe/class.hpp>

#include "peernet/net_data_reader.h"
#include "peernet/net_data_writer.h"

namespace peernet {

class INetSerializable {
 public:
  virtual ~INetSerializable() = default;
  virtual void Serialize(NetDataWriter& writer) const = 0;
  virtual void Deserialize(NetDataReader& reader) = 0;
};

BOOST_DESCRIBE_STRUCT(INetSerializable, (), ())

// What the list helpers need of an element type: both halves of the message contract.
template <class T>
concept NetSerializableValue = std::default_initializable<T> && requires(T t, const T ct, NetDataWriter& w,
                                                                         NetDataReader& r) {
  ct.Serialize(w);
  t.Deserialize(r);
};

}  // namespace peernet

#pragma once
// INetMsgSerializer: turns a message object into a body and back. The body names the message's type,
// so the receiver knows which type to make before reading its fields.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "peernet/net_serializable.h"

namespace peernet {

class NetConfiguration;

class INetMsgSerializer {
 public:
  virtual ~INetMsgSerializer() = default;
  virtual void Init(const NetConfiguration& configuration) = 0;
  // The message type key of a message object.
  virtual std::string GetMsgType(const INetSerializable& data) const = 0;
  // A null `data` writes the type key alone.
  virtual std::vector<std::uint8_t> Serialize(std::string_view msgType, const INetSerializable* data) const = 0;
  // The message (null for an unknown type), with `msgType` read from the body.
  virtual std::shared_ptr<INetSerializable> Deserialize(std::span<const std::uint8_t> datas,
                                                        std::string& msgType) const = 0;
};

}  // namespace peernet

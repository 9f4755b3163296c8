#pragma once
// The small types every layer of the game-server client shares: the connection states, the record of one
// decoded message and the three callbacks through which a layer hands its results upward (transport to
// codec, codec to front, transport to front). Callbacks run on the thread that produced the result.

#include <boost/describe/enum.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/json/json_value.h"

namespace online {

enum class NetworkState : std::int32_t {
  Connected = 0,
  Connecting = 1,
  ConnectBreak = 2,
  FaildToConnect = 3,
  NetworkError = 4,  // for listeners; no transport raises it
};
BOOST_DESCRIBE_ENUM(NetworkState, Connected, Connecting, ConnectBreak, FaildToConnect, NetworkError)

// One decoded message. m_data is the whole parsed object, "MT" and "MsgCode" included.
struct NetWorkMessage {
  std::string m_MessageType;
  std::int32_t m_MsgCode = 0;  // the frame's sequence code, 0 when it carried none
  core::JsonObject m_data;
};

using MessageCallBack = std::function<void(NetWorkMessage)>;
// One chunk of received bytes; the codec may reset `offset`.
using ByteCallBack = std::function<void(std::span<const std::uint8_t> data, int& offset, int length)>;
using ConnectStatusCallBack = std::function<void(NetworkState)>;

}  // namespace online

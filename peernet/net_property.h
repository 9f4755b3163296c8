#pragma once
// The packet property: which processing plug-in owns a packet. Sent as the header's second byte.

#include <cstdint>

namespace peernet {

enum class NetProperty : std::uint8_t {
  Data = 0,                 // typed messages
  HeartBeatClinetSend = 1,  // heartbeat ask of a client
  HeartBeatServerSend = 2,  // heartbeat answer of the server
  Ping = 3,
  Pong = 4,
};

// The registry key of the client's reconnect plug-in; never sent.
inline constexpr std::uint8_t kReconnectPluginKey = 99;

}  // namespace peernet

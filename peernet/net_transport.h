#pragma once
// The contract at the bottom edge of the stack: a transport moves whole packets to and from connections
// and reports connection events. Send may be called from several threads at once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "peernet/session.h"

namespace peernet {

enum class ENetworkEvent : std::uint8_t { DataEvent = 0, ConnectEvent = 1, DisconnectEvent = 2 };

enum class EDisconnectReason : std::uint8_t {
  ConnectionFailed = 0,
  Timeout = 1,
  HostUnreachable = 2,
  NetworkUnreachable = 3,
  RemoteConnectionClose = 4,
  DisconnectPeerCalled = 5,
  ConnectionRejected = 6,
  InvalidProtocol = 7,
  UnknownHost = 8,
  Reconnect = 9,
};

// Why a connection closed, with the platform's socket error code (0 is success). The default value is
// passed where no disconnection took place.
struct EDisconnectInfo {
  EDisconnectReason Reason = EDisconnectReason::ConnectionFailed;
  std::int32_t SocketErrorCode = 0;
  friend bool operator==(const EDisconnectInfo&, const EDisconnectInfo&) = default;
};

struct TransportEventData {
  ENetworkEvent type = ENetworkEvent::DataEvent;
  std::int64_t connectionId = 0;
  std::vector<std::uint8_t> data;  // the packet of a data event
  EDisconnectInfo disconnectInfo;
  std::string remoteAddress;  // a connect event's peer host address (no port); "" when the transport cannot tell
  SessionPtr session;  // filled in by the stack
};

class INetworkTransport {
 public:
  explicit INetworkTransport(bool isServer) : IsServer(isServer) {}
  virtual ~INetworkTransport() = default;

  const bool IsServer;

  virtual bool Start(int port) = 0;
  virtual bool Connect(std::string_view address, int port) = 0;
  // The next pending event; false when none is pending.
  virtual bool Receive(TransportEventData& eventData) = 0;
  virtual void Destroy() = 0;
  virtual bool Send(std::int64_t connectionId, std::span<const std::uint8_t> data) = 0;
  virtual bool Disconnect(std::int64_t connectionId, EDisconnectReason disconnectReason) = 0;
};

}  // namespace peernet

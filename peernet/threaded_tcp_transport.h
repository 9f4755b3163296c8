#pragma once
// ThreadedTcpTransport: the stack's transport over the platform's threaded TCP transport (4-byte
// big-endian length frames of at most 16384 bytes). A server object or a client object, by IsServer.
//
// Disconnect reasons: a client's own Disconnect(reason) is reported with that reason on the next
// disconnect event; every other disconnect (the server side, a closed or failed connection) carries
// ConnectionFailed. A send the socket layer refuses (not connected, or above 16384 bytes) reports
// false, so the caller knows the message was not sent.

#include <deque>
#include <memory>
#include <mutex>

#include "peernet/net_transport.h"
#include "platform/threaded_tcp.h"

namespace peernet {

class ThreadedTcpTransport : public INetworkTransport {
 public:
  explicit ThreadedTcpTransport(bool isServer, platform::TcpSettings settings = {});
  ~ThreadedTcpTransport() override { Destroy(); }

  // Server: listens on `port` (0: one the system chooses) at the bind address. Client: true, nothing.
  bool Start(int port) override;
  bool Connect(std::string_view address, int port) override;
  bool Receive(TransportEventData& eventData) override;
  void Destroy() override;
  bool Send(std::int64_t connectionId, std::span<const std::uint8_t> data) override;
  bool Disconnect(std::int64_t connectionId, EDisconnectReason disconnectReason) override;

  // Where the server listens: "" (the default) is every local address.
  void SetBindAddress(std::string address) { bindAddress_ = std::move(address); }
  // The server's listening port (useful after Start(0)); 0 when not listening.
  int LocalPort() const;

 private:
  const platform::TcpSettings settings_;
  std::string bindAddress_;
  mutable std::mutex objects_lock_;  // guards server_ and client_ against Destroy
  std::shared_ptr<platform::ThreadedTcpServer> server_;
  std::shared_ptr<platform::ThreadedTcpClient> client_;
  std::deque<platform::TcpEvent> inbox_;  // taken from the layer, not yet received; under objects_lock_
  std::mutex info_lock_;  // guards disconnectInfo_
  EDisconnectInfo disconnectInfo_;
};

}  // namespace peernet

#pragma once
// SimpleTCPTransport: the stack's transport over the framed TCP library. Disconnect reasons: the
// library's DisconnectPeerCalled becomes DisconnectPeerCalled, everything else ConnectionFailed; the
// reason given to Disconnect is not passed on.

#include <memory>
#include <mutex>

#include "peernet/net_transport.h"
#include "peernet/simple_tcp.h"

namespace peernet {

class SimpleTCPTransport : public INetworkTransport {
 public:
  explicit SimpleTCPTransport(bool isServer);
  ~SimpleTCPTransport() override { Destroy(); }

  bool Start(int port) override;
  bool Connect(std::string_view address, int port) override;
  bool Receive(TransportEventData& eventData) override;
  void Destroy() override;
  bool Send(std::int64_t connectionId, std::span<const std::uint8_t> data) override;
  bool Disconnect(std::int64_t connectionId, EDisconnectReason disconnectReason) override;

  void SetBindAddress(std::string address) { bindAddress_ = std::move(address); }
  int LocalPort() const;

 private:
  std::string bindAddress_;
  mutable std::mutex objects_lock_;  // guards server_ and client_ against Destroy
  std::shared_ptr<tcp::Server> server_;
  std::shared_ptr<tcp::Client> client_;
};

}  // namespace peernet

#pragma once
// ReliableUdpTransport: the stack's transport over ENet (reliable, ordered packets on one channel).
//
// ENet's connect data is only 32 bits, so the connect key ("PlayTag" by default) goes as the first
// packet: the server takes a peer in, answers with the key and reports it connected only when that
// first packet is the key; a peer with a wrong key is disconnected (reason ConnectionRejected) without
// ever being reported. The client reports the connection when the server's answer arrives.
//
// Disconnect reasons: this side's own Disconnect gives DisconnectPeerCalled; the other side's gives
// RemoteConnectionClose, or the reason it sent (ConnectionRejected for a refused key); silence gives
// Timeout; an attempt that never connected gives ConnectionFailed.
//
// ENet is not thread-safe: every call on the host holds the adapter's lock.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "peernet/net_transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace peernet {

class ReliableUdpTransport : public INetworkTransport {
 public:
  explicit ReliableUdpTransport(bool isServer);
  ~ReliableUdpTransport() override { Destroy(); }

  ReliableUdpTransport& SetConnectKey(std::string connectKey);
  ReliableUdpTransport& SetBroadcastData(std::string broadcastdata);
  ReliableUdpTransport& SetDiscoveryServer(bool discoveryServer, int discoveryPort);
  // Where Start binds: "" (the default) is every local address.
  ReliableUdpTransport& SetBindAddress(std::string address);

  bool Start(int port) override;
  bool Connect(std::string_view address, int port) override;
  bool Receive(TransportEventData& eventData) override;
  void Destroy() override;
  bool Send(std::int64_t connectionId, std::span<const std::uint8_t> data) override;
  bool Disconnect(std::int64_t connectionId, EDisconnectReason disconnectReason) override;

  int LocalPort() const;
  std::uint16_t BroadcastKey() const { return broadcastKey_; }
  const std::string& BroadcastData() const { return broadcastdata_; }
  bool DiscoveryServer() const { return discoveryServer_; }
  int DiscoveryPort() const { return discoveryPort_; }

 private:
  struct PeerState {
    _ENetPeer* peer = nullptr;
    bool reported = false;       // a ConnectEvent went out
    bool closingByUs = false;    // our Disconnect started it
  };

  void Poll();  // holds host_lock_
  void OnConnect(_ENetPeer* peer);
  void OnReceive(_ENetPeer* peer, std::span<const std::uint8_t> data);
  void OnDisconnect(_ENetPeer* peer, std::uint32_t data);
  PeerState* StateOf(_ENetPeer* peer);

  std::string connectKey_ = "PlayTag";
  std::uint16_t broadcastKey_ = 40283;
  std::string broadcastdata_;
  bool discoveryServer_ = false;
  int discoveryPort_ = 0;
  std::string bindAddress_;

  mutable std::mutex host_lock_;  // guards host_, peers_, connectPeers_, qEventQueue_, nextId_
  _ENetHost* host_ = nullptr;
  std::map<std::int64_t, PeerState> peers_;            // every peer we know, by our id
  std::map<std::int64_t, _ENetPeer*> connectPeers_;    // the ones reported connected
  std::deque<TransportEventData> qEventQueue_;
  std::int64_t nextId_ = 1;
};

}  // namespace peernet

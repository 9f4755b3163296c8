/*
 * Carries packets and connection events over one ENet host. Receive drives everything inbound: it
 * calls Poll, which turns ENet events into queued TransportEventData through OnConnect, OnReceive
 * and OnDisconnect, and then hands out one queued event. A peer enters peers_ when it is first
 * known and connectPeers_ once the key exchange succeeds; Send and Disconnect accept only the
 * latter. Start must succeed before Connect, and Receive must be called regularly, or handshakes
 * and disconnects make no progress.
 */
#include "peernet/reliable_udp_transport.h"

#include <enet/enet.h>

#include <cstring>

#include "engine/base/log.h"

namespace peernet {
namespace {

// Disconnect data on the wire: 0 is ENet's own (time-out); ours carry kReasonBase + the reason.
constexpr std::uint32_t kReasonBase = 100;
// ENet refuses to create a host with more peers than this.
constexpr int kMaxPeers = 4095;

// The static runs enet_initialize once and remembers the outcome, so after a failure every later
// Start returns false.
bool InitOnce() {
  static const bool ok = enet_initialize() == 0;
  return ok;
}

// peer->data holds our id itself, not an address. Ids start at 1, so a null data pointer reads as
// 0 and StateOf finds no entry for it.
std::int64_t IdOf(ENetPeer* peer) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(peer->data)); }

}  // namespace

ReliableUdpTransport::ReliableUdpTransport(bool isServer) : INetworkTransport(isServer) { InitOnce(); }

ReliableUdpTransport& ReliableUdpTransport::SetConnectKey(std::string connectKey) {
  connectKey_ = std::move(connectKey);
  return *this;
}
ReliableUdpTransport& ReliableUdpTransport::SetBroadcastData(std::string broadcastdata) {
  broadcastdata_ = std::move(broadcastdata);
  return *this;
}
ReliableUdpTransport& ReliableUdpTransport::SetDiscoveryServer(bool discoveryServer, int discoveryPort) {
  discoveryServer_ = discoveryServer;
  discoveryPort_ = discoveryPort;
  return *this;
}
ReliableUdpTransport& ReliableUdpTransport::SetBindAddress(std::string address) {
  bindAddress_ = std::move(address);
  return *this;
}

bool ReliableUdpTransport::Start(int port) {
  std::lock_guard lock(host_lock_);
  if (host_ || !InitOnce()) return false;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = static_cast<enet_uint16>(port);
  if (!bindAddress_.empty() && enet_address_set_host_ip(&address, bindAddress_.c_str()) != 0) return false;
  // A client has a single peer slot, so Connect fails while an earlier attempt or connection still
  // occupies it. The zeros leave the bandwidth unlimited.
  host_ = enet_host_create(&address, IsServer ? kMaxPeers : 1, 1, 0, 0);
  if (!host_) return false;
  engine::Debug::Log("NetManager start!");
  return true;
}

// Asks the socket rather than remembering Start's argument, because after Start(0) the system has
// chosen the port.
int ReliableUdpTransport::LocalPort() const {
  std::lock_guard lock(host_lock_);
  if (!host_) return 0;
  ENetAddress a{};
  enet_socket_get_address(host_->socket, &a);
  return a.port;
}

// True means only that the attempt has begun; its outcome arrives later through Receive. The id is
// given out now so that a failed attempt can also be reported under it.
bool ReliableUdpTransport::Connect(std::string_view address, int port) {
  std::lock_guard lock(host_lock_);
  if (!host_) return false;
  ENetAddress a{};
  const std::string host(address);
  if (enet_address_set_host(&a, host.c_str()) != 0) return false;
  a.port = static_cast<enet_uint16>(port);
  ENetPeer* peer = enet_host_connect(host_, &a, 1, 0);
  if (!peer) return false;
  const std::int64_t id = nextId_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
  peers_[id] = PeerState{peer};
  return true;
}

ReliableUdpTransport::PeerState* ReliableUdpTransport::StateOf(ENetPeer* peer) {
  auto it = peers_.find(IdOf(peer));
  return it == peers_.end() ? nullptr : &it->second;
}

void ReliableUdpTransport::OnConnect(ENetPeer* peer) {
  if (!IsServer) {
    // Our attempt reached the server: present the key; the connection counts once it is answered.
    ENetPacket* key = enet_packet_create(connectKey_.data(), connectKey_.size(), ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(peer, 0, key);
    return;
  }
  const std::int64_t id = nextId_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
  peers_[id] = PeerState{peer};
}

void ReliableUdpTransport::OnReceive(ENetPeer* peer, std::span<const std::uint8_t> data) {
  PeerState* state = StateOf(peer);
  if (!state) return;
  const std::int64_t id = IdOf(peer);
  // Until the peer is reported, its packet is taken as the key and never passed on as data. Both
  // sides run this check: the server on the client's key, the client on the server's answer.
  if (!state->reported) {
    const bool keyOk = data.size() == connectKey_.size() && std::memcmp(data.data(), connectKey_.data(), data.size()) == 0;
    if (!keyOk) {
      state->closingByUs = true;
      enet_peer_disconnect(peer, kReasonBase + static_cast<std::uint32_t>(EDisconnectReason::ConnectionRejected));
      return;
    }
    if (IsServer) {
      // The answer is queued before the ConnectEvent can lead to a Send. The channel keeps order,
      // so the client sees the key first; application data arriving ahead of it would be compared
      // with the key and rejected.
      ENetPacket* answer = enet_packet_create(connectKey_.data(), connectKey_.size(), ENET_PACKET_FLAG_RELIABLE);
      enet_peer_send(peer, 0, answer);
    }
    state->reported = true;
    connectPeers_[id] = peer;
    TransportEventData e;
    e.type = ENetworkEvent::ConnectEvent;
    e.connectionId = id;
    char host[64] = {};
    if (enet_address_get_host_ip(&peer->address, host, sizeof host) == 0) e.remoteAddress = host;
    qEventQueue_.push_back(std::move(e));
    return;
  }
  TransportEventData e;
  e.type = ENetworkEvent::DataEvent;
  e.connectionId = id;
  e.data.assign(data.begin(), data.end());
  qEventQueue_.push_back(std::move(e));
}

void ReliableUdpTransport::OnDisconnect(ENetPeer* peer, std::uint32_t data) {
  PeerState* state = StateOf(peer);
  if (!state) return;
  const std::int64_t id = IdOf(peer);
  const bool reported = state->reported;
  EDisconnectReason reason = EDisconnectReason::ConnectionFailed;
  // Our own close takes precedence over the data value. Otherwise a sent DisconnectPeerCalled is
  // turned round to RemoteConnectionClose, as it was the other side that called it, and other sent
  // reasons pass unchanged. Data 0 gives Timeout for a reported peer and ConnectionFailed for an
  // unreported one.
  if (state->closingByUs) reason = EDisconnectReason::DisconnectPeerCalled;
  else if (data >= kReasonBase && data < kReasonBase + 10) {
    const auto sent = static_cast<EDisconnectReason>(data - kReasonBase);
    reason = sent == EDisconnectReason::DisconnectPeerCalled ? EDisconnectReason::RemoteConnectionClose : sent;
  } else if (reported) {
    reason = EDisconnectReason::Timeout;
  }
  peers_.erase(id);
  connectPeers_.erase(id);
  // ENet reuses peer slots, so the old id must not remain on this one.
  peer->data = nullptr;
  // A server never reports a peer it did not take in; a client reports its failed attempts.
  if (IsServer && !reported) return;
  engine::Debug::Log("OnPeerDisconnected:" + std::to_string(id));
  TransportEventData e;
  e.type = ENetworkEvent::DisconnectEvent;
  e.connectionId = id;
  e.disconnectInfo = EDisconnectInfo{reason, 0};
  qEventQueue_.push_back(std::move(e));
}

void ReliableUdpTransport::Poll() {
  if (!host_) return;
  ENetEvent event;
  // A timeout of 0 makes this loop take what is ready without waiting.
  while (enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnReceive(event.peer, std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        // A received packet belongs to the receiver; OnReceive has already copied the bytes it
        // keeps.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
}

bool ReliableUdpTransport::Receive(TransportEventData& eventData) {
  eventData = TransportEventData{};
  std::lock_guard lock(host_lock_);
  if (!host_) return false;
  Poll();
  if (qEventQueue_.empty()) return false;
  eventData = std::move(qEventQueue_.front());
  qEventQueue_.pop_front();
  return true;
}

bool ReliableUdpTransport::Send(std::int64_t connectionId, std::span<const std::uint8_t> data) {
  std::lock_guard lock(host_lock_);
  auto it = connectPeers_.find(connectionId);
  if (!host_ || it == connectPeers_.end()) return false;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  if (enet_peer_send(it->second, 0, packet) != 0) {
    // ENet takes over the packet only when the send succeeds, so a refused one is freed here.
    enet_packet_destroy(packet);
    return false;
  }
  enet_host_flush(host_);
  return true;
}

bool ReliableUdpTransport::Disconnect(std::int64_t connectionId, EDisconnectReason disconnectReason) {
  std::lock_guard lock(host_lock_);
  auto it = connectPeers_.find(connectionId);
  if (!host_ || it == connectPeers_.end()) return false;
  // The entries stay in both maps until ENet reports the disconnect; OnDisconnect then reads this
  // flag, removes them and queues the event.
  if (PeerState* state = StateOf(it->second)) state->closingByUs = true;
  enet_peer_disconnect(it->second, kReasonBase + static_cast<std::uint32_t>(disconnectReason));
  enet_host_flush(host_);
  return true;
}

// Queues no DisconnectEvent and drops events not yet received. A second call finds no host and
// does nothing more. nextId_ is kept, so ids are not reused after another Start.
void ReliableUdpTransport::Destroy() {
  std::lock_guard lock(host_lock_);
  connectPeers_.clear();
  peers_.clear();
  qEventQueue_.clear();
  if (host_) {
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* p = &host_->peers[i];
      if (p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(p, 0);
    }
    enet_host_destroy(host_);
  }
  host_ = nullptr;
}

}  // namespace peernet

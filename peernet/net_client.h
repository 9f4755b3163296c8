#pragma once
// NetClient: the client side of the stack as an application sees it. Init builds a client over the
// threaded TCP transport with ping, gzip, RC4, reconnect and statistics on, creates every registered
// client controller and starts LAN discovery on the server's port; Start connects; Update pumps the
// network, the controllers and discovery once per frame on the main thread.
//
// Settings (take effect at the next Init): gzip and RC4 can be left off; discovery's probe target and
// interface list (tests use loopback).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "peernet/client_controllers.h"
#include "peernet/lan_discovery.h"
#include "peernet/network_managers.h"
#include "peernet/player.h"

namespace peernet {

struct NetClientSettings {
  bool compressAndEncrypt = true;
  std::string broadcastAddress = "255.255.255.255";
  // None: the host's up, non-loopback IPv4 interfaces.
  std::optional<std::vector<NetworkInfo>> networks;
};

class NetClient {
 public:
  static void Init(int port);
  // Connects to `ip` on the Init port; the controllers start when the attempt began. Before Init it
  // throws std::logic_error "no SetNetworkServerManager!".
  static void Start(const std::string& ip);
  static void Update(float deltaTime);
  static void Stop();

  static NetworkClientManager* NetManager();
  static DiscoveryPeerManager& DiscoveryServerManager();
  static ClientControllerManager& ControllerManager();
  static PlayerPtr Player();
  static engine::Multicast<>& OnInit();

  static void SetSettings(NetClientSettings settings);
};

}  // namespace peernet

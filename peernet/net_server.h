#pragma once
// NetServer: the server side of the stack as an application sees it. Start builds a server over the
// threaded TCP transport with gzip and RC4 on, creates and starts every registered service, then
// listens; Update pumps the network and the services once per frame on the main thread.
//
// Settings (take effect at the next Start): gzip and RC4 can be left off (a peer must then speak plain
// packets); the bind address ("" is every local address); the idle time-out for silent peers; the
// time a peer has to log in; the number of connections open at once.

#include <memory>
#include <string>

#include "peernet/lan_discovery.h"
#include "peernet/network_managers.h"
#include "peernet/service_manager.h"

namespace peernet {

struct NetServerSettings {
  bool compressAndEncrypt = true;
  std::string bindAddress;
  int idleTimeoutMs = 30000;
  int loginTimeoutMs = 10000;  // a peer that has not logged in by then is dropped; 0: never
  int maxConnections = 1024;   // connections beyond it are refused with a log line; 0: no limit
  bool useMultithreading = true;
};

class NetServer {
 public:
  // Services hooked before the listener opens. A port in use throws std::runtime_error.
  static void Start(int port);
  static void Update(float deltaTime);
  static void Stop();

  static NetworkServerManager* NetManager();
  static peernet::ServiceManager& ServiceManager();
  // The discovery responders; the caller of Start starts them, Stop closes them.
  static UDPDiscoverServerManager& DiscoverServer();
  // The port listened on (the one the system chose for Start(0)); 0 when not listening.
  static int LocalPort();

  static void SetSettings(NetServerSettings settings);
  static NetServerSettings Settings();
};

}  // namespace peernet

#pragma once
// Two scene components that exercise the peer stack by hand. TestNetworkClient discovers a server on the
// LAN, connects on A, logs in on S and out on D, and shows what it found and whether it is connected;
// TestNetworkServer runs a server with the login service. The port may be set on the scene object.

#include <boost/describe/class.hpp>
#include <optional>
#include <string>

#include "engine/component.h"
#include "peernet/lan_discovery.h"

namespace diag {

class TestNetworkClient : public engine::Component {
 public:
  int port = 9132;
  // The account the S key logs in with.
  std::string account = "705928";
  std::string password = "705928";
  // The last server discovered.
  std::optional<peernet::RemoteTagetInfo> remoteInfo;

  BOOST_DESCRIBE_CLASS(TestNetworkClient, (engine::Component), (port, account, password), (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnGuiPass() override;
  void OnDestroyed() override;
};

class TestNetworkServer : public engine::Component {
 public:
  int port = 9132;

  void OnPeerConnected() {}
  void OnPeerDisconnected() {}
  void OnNetworkError() {}

  BOOST_DESCRIBE_CLASS(TestNetworkServer, (engine::Component), (port), (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;
};

}  // namespace diag

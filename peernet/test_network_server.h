#pragma once
// TestNetworkServer: a scene component that runs the server facade with the login service, for
// TestNetworkClient to find and log in to. Besides the TCP listener it answers LAN discovery on the same
// port number, and it accepts one account (a setting) so that the client's log-in goes through.
//
// Port 0 lets the system choose; NetServer::LocalPort() then tells which. The server is stopped
// (listener, sessions and responder closed, threads joined) when the component is destroyed or the
// application quits, unless another component has started the facade again since.

#include <string>

#include <boost/describe/class.hpp>

#include "engine/scene/component.h"
#include "peernet/net_transport.h"
#include "peernet/session.h"

namespace peernet {

class TestNetworkServer : public engine::Component {
 public:
  int port = 9132;
  // The one account the server accepts. An empty account leaves the login service without a check, so
  // that every log-in is refused with 101.
  std::string account = "705928";
  std::string password = "705928";

  // Peer events; nothing subscribes them.
  void OnPeerConnected(const SessionPtr&) {}
  void OnPeerDisconnected(const SessionPtr&, const EDisconnectInfo&) {}
  void OnNetworkError(const EDisconnectInfo&) {}

  BOOST_DESCRIBE_CLASS(TestNetworkServer, (engine::Component), (port, account, password), (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;
  void OnQuitting() override;

 private:
  void Shutdown();

  void OnServerStopped() { running_ = false; }

  // The facade runs the server this component started (see TestNetworkClient).
  bool running_ = false;
};

}  // namespace peernet

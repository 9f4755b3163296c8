#pragma once
// TestNetworkClient: a scene component that drives the client facade by hand. It starts the client when
// it is created, remembers the last server that LAN discovery found, and on key presses connects to it (A),
// logs in (S) and logs out (D). Its GUI pass shows the server found and whether the client is connected.
//
// The client is stopped (network threads and discovery probers joined) when the component is destroyed
// or the application quits, unless another component has started the facade again since.

#include <optional>
#include <string>

#include <boost/describe/class.hpp>

#include "engine/scene/component.h"
#include "peernet/lan_discovery.h"

namespace peernet {

class TestNetworkClient : public engine::Component {
 public:
  // The server's port; discovery probes the same number over UDP.
  int port = 9132;
  // The account S logs in with; a setting so that no password lives in the code alone.
  std::string account = "705928";
  std::string password = "705928";

  // The last server discovered; empty before the first answer.
  std::optional<RemoteTagetInfo> remoteInfo;

  BOOST_DESCRIBE_CLASS(TestNetworkClient, (engine::Component), (port, account, password), (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnGuiPass() override;
  void OnDestroyed() override;
  void OnQuitting() override;

 private:
  void OnServerDiscover(const RemoteTagetInfo& found);
  engine::HandlerId DiscoverHandler() const;
  void Shutdown();

  void OnClientStopped() { running_ = false; }

  // The facade runs the client this component started: cleared when that client stops, whoever stops
  // it, so a component never stops or drives a client that another one has started since.
  bool running_ = false;
};

}  // namespace peernet

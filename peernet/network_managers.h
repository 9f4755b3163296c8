#pragma once
// The two sides of the stack. NetworkServerManager reports peers coming and going; NetworkClientManager
// keeps its one session and a connection state machine:
//
//   DisConnected --Connect--> Connecting --connect event--> Connected --disconnect event--> DisConnected
//                             (transport refuses -> DisConnected)
//
// While the reconnect plug-in is reconnecting, each frame moves any state but Connecting to Connecting.
// OnNetConnectStateChange is raised on every set, also when the state did not change.

#include <memory>
#include <string>

#include "engine/base/multicast.h"
#include "peernet/net_debug.h"
#include "peernet/network_common.h"
#include "peernet/side_configurations.h"

namespace peernet {

class AutoReconnectPlugin;
class NetPingPlugin;

enum class NetConnectState : std::uint8_t { Connecting = 0, Connected = 1, DisConnected = 2 };

const char* ToString(EDisconnectReason reason);

class NetworkServerManager : public NetworkCommon {
 public:
  explicit NetworkServerManager(std::shared_ptr<ServerConfiguration> configuration);
  ~NetworkServerManager() override { Stop(); }

  bool Start(int port) { return NetStart(port); }
  template <class T>
  void Send(const SessionPtr& session, const T& messageData) {
    SendData(session, {}, &messageData);
  }

  engine::Multicast<const SessionPtr&> OnPeerConnected;
  engine::Multicast<const SessionPtr&, const EDisconnectInfo&> OnPeerDisconnected;
  engine::Multicast<> OnStopServer;

 protected:
  void OnStopEvent() override;
  void PeerConnectedEvent(const SessionPtr& session) override { OnPeerConnected(session); }
  void OnDisconnectedEvent(const SessionPtr& session, const EDisconnectInfo& info) override {
    OnPeerDisconnected(session, info);
  }
};

class NetworkClientManager : public NetworkCommon {
 public:
  explicit NetworkClientManager(std::shared_ptr<ClientConfiguration> configuration);
  ~NetworkClientManager() override { Stop(); }

  bool Start();
  bool Connect() { return Connect(NetworkAddress(), NetworkPort()); }
  bool Connect(const std::string& address, int port);
  void Disconnect();
  template <class T>
  bool Send(const T& messageData) {
    if (!IsConnected()) {
      NetDebug::LogError("Client not Connected!");
      return false;
    }
    return SendData(GetSession(), {}, &messageData);
  }

  void SetNetConnectState(NetConnectState state, const EDisconnectInfo& info = {});
  NetConnectState ConnectState() const { return connectState_.load(); }
  bool IsConnected() const { return isConnected_.load(); }
  SessionPtr GetSession() const;
  int Ping() const;
  bool EnablePing() const;
  void SetEnablePing(bool enable);
  const std::shared_ptr<ClientNetStatistics>& Statistics() const { return clientNetStatistics_; }

  engine::Multicast<> OnStopClient;
  engine::Multicast<NetConnectState, const EDisconnectInfo&> OnNetConnectStateChange;

 protected:
  void OnStopEvent() override;
  void OnUpdate(float deltaTime) override;
  void PeerConnectedEvent(const SessionPtr& session) override;
  void OnDisconnectedEvent(const SessionPtr& session, const EDisconnectInfo& info) override;

 private:
  std::atomic<bool> isConnected_{false};
  mutable std::mutex session_lock_;  // guards session_
  SessionPtr session_;
  std::shared_ptr<ClientNetStatistics> clientNetStatistics_ = std::make_shared<ClientNetStatistics>();
  std::atomic<NetConnectState> connectState_{NetConnectState::DisConnected};
  NetPingPlugin* pingPlugin_ = nullptr;                // owned by the configuration
  AutoReconnectPlugin* autoReconnectPlugin_ = nullptr;  // owned by the configuration
};

}  // namespace peernet

/*
 * Adds the server and client roles to the shared engine. The server sets the limits for dropping
 * peers and relays events to its subscribers. The client tracks one session and a connection
 * state: Connect and Disconnect only make requests, and the outcome arrives later through the
 * event hooks that Update calls. Client Start must run before the ping and reconnect features
 * respond, since it looks up their plug-ins.
 */
#include "peernet/network_managers.h"

#include "peernet/auto_reconnect_plugin.h"
#include "peernet/keep_alive_plugins.h"
#include "peernet/net_debug.h"
#include "peernet/player.h"

namespace peernet {

const char* ToString(EDisconnectReason reason) {
  switch (reason) {
    case EDisconnectReason::ConnectionFailed: return "ConnectionFailed";
    case EDisconnectReason::Timeout: return "Timeout";
    case EDisconnectReason::HostUnreachable: return "HostUnreachable";
    case EDisconnectReason::NetworkUnreachable: return "NetworkUnreachable";
    case EDisconnectReason::RemoteConnectionClose: return "RemoteConnectionClose";
    case EDisconnectReason::DisconnectPeerCalled: return "DisconnectPeerCalled";
    case EDisconnectReason::ConnectionRejected: return "ConnectionRejected";
    case EDisconnectReason::InvalidProtocol: return "InvalidProtocol";
    case EDisconnectReason::UnknownHost: return "UnknownHost";
    case EDisconnectReason::Reconnect: return "Reconnect";
  }
  // Reached only by a value outside the enum, such as one cast from a number.
  return "Unknown";
}

// ---- server ----

NetworkServerManager::NetworkServerManager(std::shared_ptr<ServerConfiguration> configuration)
    : NetworkCommon(configuration) {
  if (!configuration) return;
  // The base constructor may already have started the receive thread, so both limits go through
  // setters that are safe to call while it runs.
  SetIdleTimeout(std::chrono::milliseconds(configuration->IdleTimeout()));
  SetLoginDeadline(std::chrono::milliseconds(configuration->LoginTimeout()),
                   [](const SessionPtr& session) { return PlayerManager::IsLogin(session); });
}

void NetworkServerManager::OnStopEvent() {
  NetDebug::Log(" SimpleNetManager::OnStopServer");
  OnStopServer();
}

// ---- client ----

NetworkClientManager::NetworkClientManager(std::shared_ptr<ClientConfiguration> configuration)
    : NetworkCommon(configuration) {}

bool NetworkClientManager::Start() {
  const bool started = NetStart(0);
  // The casts give null when the key has no plug-in or one of another type, so each later use
  // tests the pointer first.
  pingPlugin_ = dynamic_cast<NetPingPlugin*>(Configuration().GetPlugin(ClientConfiguration::kPingPluginKey));
  autoReconnectPlugin_ = dynamic_cast<AutoReconnectPlugin*>(Configuration().GetPlugin(kReconnectPluginKey));
  return started;
}

bool NetworkClientManager::Connect(const std::string& address, int port) {
  clientNetStatistics_ = std::make_shared<ClientNetStatistics>();
  if (IsConnected()) {
    NetDebug::LogError("client is connected!");
    return false;
  }
  // An attempt is already under way; it is left alone and no state change is raised.
  if (ConnectState() == NetConnectState::Connecting) return false;
  // Set before the transport is asked, so subscribers see Connecting and then, if it refuses,
  // DisConnected. A true result means only that the attempt began; Connected is set by
  // PeerConnectedEvent.
  SetNetConnectState(NetConnectState::Connecting);
  SetAddress(address, port);
  NetDebug::Log("Client connecting to " + address + ":" + std::to_string(port));
  auto* transport = Transport();
  if (transport && transport->Connect(address, port)) return true;
  SetNetConnectState(NetConnectState::DisConnected);
  return false;
}

void NetworkClientManager::Disconnect() {
  if (IsConnected()) {
    NetDebug::Log("Client Disconnect");
    const SessionPtr session = GetSession();
    // IsConnected stays true until the transport's disconnect event comes back through Update.
    if (auto* transport = Transport(); transport && session)
      transport->Disconnect(session->ConnectionId(), EDisconnectReason::DisconnectPeerCalled);
    return;
  }
  // With no live connection, the call instead ends any reconnecting in progress.
  if (autoReconnectPlugin_) autoReconnectPlugin_->ForceStopReconnect();
}

void NetworkClientManager::SetNetConnectState(NetConnectState state, const EDisconnectInfo& info) {
  // Stored before the event is raised, so a subscriber that reads ConnectState sees the new value.
  connectState_ = state;
  OnNetConnectStateChange(state, info);
}

SessionPtr NetworkClientManager::GetSession() const {
  std::lock_guard lock(session_lock_);
  return session_;
}

// Gives -1 before Start or when there is no ping plug-in.
int NetworkClientManager::Ping() const { return pingPlugin_ ? pingPlugin_->Ping() : -1; }
bool NetworkClientManager::EnablePing() const { return pingPlugin_ && pingPlugin_->Enable(); }
void NetworkClientManager::SetEnablePing(bool enable) {
  if (pingPlugin_) pingPlugin_->SetEnable(enable);
}

void NetworkClientManager::PeerConnectedEvent(const SessionPtr& session) {
  NetDebug::Log("Client Peer Connected ! connectionId :" + (session ? session->ToString() : std::string("null")));
  if (Configuration().UseStatistics() && session) {
    clientNetStatistics_->MarkConnected();
    clientNetStatistics_->AddDetail(session->Statistics());
  }
  isConnected_ = true;
  {
    std::lock_guard lock(session_lock_);
    session_ = session;
  }
  // Raised last, so a subscriber reacting to Connected can already call Send and GetSession.
  SetNetConnectState(NetConnectState::Connected);
}

void NetworkClientManager::OnDisconnectedEvent(const SessionPtr& session, const EDisconnectInfo& info) {
  if (session && Configuration().UseStatistics()) {
    clientNetStatistics_->MarkDisconnect();
    clientNetStatistics_->AddDetail(session->Statistics());
  }
  NetDebug::Log("Client DisconnectedEvent :" + (session ? session->ToString() : std::string("null")) +
                " disconnectInfo:" + ToString(info.Reason));
  // session_ is kept, so GetSession still returns the last session after a disconnect; IsConnected
  // is what tells whether it is live.
  isConnected_ = false;
  SetNetConnectState(NetConnectState::DisConnected, info);
}

void NetworkClientManager::OnUpdate(float) {
  // Runs at the end of each Update, after events. A DisConnected set earlier in the frame becomes
  // Connecting here if a reconnect is in progress; the state test keeps it from being raised again
  // every frame.
  if (autoReconnectPlugin_ && autoReconnectPlugin_->IsReconnecting() && ConnectState() != NetConnectState::Connecting)
    SetNetConnectState(NetConnectState::Connecting);
}

void NetworkClientManager::OnStopEvent() {
  Disconnect();
  OnStopClient();
}

}  // namespace peernet

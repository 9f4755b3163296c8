/*
 * Holds one process-wide client behind static calls. Init assembles configuration, transport,
 * serializer and dispatcher into a network manager, hands that to the controllers and starts
 * discovery; Start, Update and Stop then work on the same shared state. Init must come before
 * Start, while Update does nothing until a manager exists. There is no locking here, so the calls
 * belong on one thread.
 */
#include "peernet/net_client.h"

#include <stdexcept>

#include "peernet/login_controller.h"
#include "peernet/message_dispatcher.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/net_debug.h"
#include "peernet/threaded_tcp_transport.h"

namespace peernet {
namespace {

struct ClientState {
  NetClientSettings settings;
  int m_port = 0;
  std::unique_ptr<NetworkClientManager> netManager;
  std::unique_ptr<DiscoveryPeerManager> discovery;
  // Declared after netManager, so at process exit it is destroyed first, before the manager whose
  // pointer Init gave it.
  ClientControllerManager controllerManager;
  engine::Multicast<> onInit;
};

ClientState& State() {
  static ClientState state;
  return state;
}

// Created on first use, so discovery can be reached before Init. The settings are read only at
// that moment. A networks list that is set but empty still counts as set and is passed on.
DiscoveryPeerManager& Discovery() {
  auto& s = State();
  if (!s.discovery) {
    s.discovery = s.settings.networks ? std::make_unique<DiscoveryPeerManager>(*s.settings.networks)
                                      : std::make_unique<DiscoveryPeerManager>();
    s.discovery->SetBroadcastAddress(s.settings.broadcastAddress);
  }
  return *s.discovery;
}

}  // namespace

void NetClient::SetSettings(NetClientSettings settings) { State().settings = std::move(settings); }

void NetClient::Init(int port) {
  auto& s = State();
  // A repeated Init first shuts down the running client, so two managers never exist side by side.
  if (s.netManager) Stop();
  // The stack's own controller and messages are always there; the application registers its own.
  RegisterLoginController();
  RegisterDiscoveryTypes();
  s.m_port = port;
  NetDebug::UseEngineLog();
  auto transport = std::make_shared<ThreadedTcpTransport>(false);
  auto serializer = std::make_shared<NetCustomSerializer>();
  auto dispatcher = std::make_shared<MessageDispatcher>(false);
  auto configuration = ClientConfiguration::NewDefaultConfiguration(transport);
  configuration->AddMsgSerializer(serializer).AddMessageHander(dispatcher);
  configuration->EnablePing();
  // Compression and encryption go on or off together. The name lookup throws when no compressor is
  // called gzip.
  if (s.settings.compressAndEncrypt) configuration->SetMsgCompress("gzip").EnableEncryption();
  configuration->EnableReconnect();
  configuration->EnableStatistics();
  s.netManager = std::make_unique<NetworkClientManager>(configuration);
  s.netManager->Start();
  // The controllers get a raw pointer; netManager keeps ownership, which is why Stop runs StopAll
  // before the reset.
  s.controllerManager.Init(s.netManager.get());
  s.discovery.reset();  // listed afresh with the current settings
  Discovery().Start(port);
  s.onInit();
}

void NetClient::Start(const std::string& ip) {
  auto& s = State();
  if (!s.netManager) throw std::logic_error("no SetNetworkServerManager!");
  // When Connect returns false the controllers stay unstarted and no exception is raised here.
  if (s.netManager->Connect(ip, s.m_port)) s.controllerManager.StartAll();
}

void NetClient::Update(float deltaTime) {
  auto& s = State();
  if (!s.netManager) return;
  s.netManager->Update(deltaTime);
  s.controllerManager.Update(deltaTime);
  Discovery().Update(deltaTime);
}

// Can be called without a running client. The closed discovery object is kept until the next Init
// replaces it.
void NetClient::Stop() {
  auto& s = State();
  if (s.discovery) s.discovery->Close();
  if (s.netManager) s.netManager->Stop();
  s.controllerManager.StopAll();
  s.netManager.reset();
}

NetworkClientManager* NetClient::NetManager() { return State().netManager.get(); }
DiscoveryPeerManager& NetClient::DiscoveryServerManager() { return Discovery(); }
ClientControllerManager& NetClient::ControllerManager() { return State().controllerManager; }
engine::Multicast<>& NetClient::OnInit() { return State().onInit; }

PlayerPtr NetClient::Player() {
  auto& s = State();
  if (!s.netManager) return nullptr;
  return PlayerManager::GetPlayer(s.netManager->GetSession());
}

}  // namespace peernet

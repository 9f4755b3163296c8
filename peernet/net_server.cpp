/*
 * Keeps one server per process in a function-local state object and drives it through static
 * calls. Start turns a snapshot of the settings into a transport, a configuration and a manager,
 * hooks the services to that manager and then listens. Update runs both once per frame, and Stop
 * takes them down with the services first.
 */
#include "peernet/net_server.h"

#include <mutex>
#include <stdexcept>

#include "peernet/login_service.h"
#include "peernet/message_dispatcher.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/net_debug.h"
#include "peernet/threaded_tcp_transport.h"

namespace peernet {
namespace {

struct ServerState {
  std::mutex settings_lock;  // guards settings
  NetServerSettings settings;
  std::unique_ptr<NetworkServerManager> netManager;  // main thread only
  std::shared_ptr<ThreadedTcpTransport> transport;
  peernet::ServiceManager serviceManager;
  UDPDiscoverServerManager discoverServer;
};

ServerState& State() {
  static ServerState state;
  return state;
}

}  // namespace

// Changes only the stored copy; a running server keeps the values that its Start read.
void NetServer::SetSettings(NetServerSettings settings) {
  std::lock_guard lock(State().settings_lock);
  State().settings = std::move(settings);
}

NetServerSettings NetServer::Settings() {
  std::lock_guard lock(State().settings_lock);
  return State().settings;
}

void NetServer::Start(int port) {
  auto& s = State();
  const NetServerSettings settings = Settings();
  // Starting again replaces the running server, so pointers from an earlier NetManager call die
  // here.
  if (s.netManager) Stop();
  // The stack's own service and messages are always there; the application registers its own.
  RegisterLoginService();
  RegisterDiscoveryTypes();

  platform::TcpSettings tcp;
  tcp.MaxConnections = settings.maxConnections;
  auto transport = std::make_shared<ThreadedTcpTransport>(true, tcp);
  transport->SetBindAddress(settings.bindAddress);
  auto serializer = std::make_shared<NetCustomSerializer>();
  auto dispatcher = std::make_shared<MessageDispatcher>(true);

  auto configuration = ServerConfiguration::NewDefaultConfiguration(transport);
  configuration->AddMsgSerializer(serializer).AddMessageHander(dispatcher);
  if (settings.compressAndEncrypt) configuration->SetMsgCompress("gzip").EnableEncryption();
  if (!settings.useMultithreading) configuration->DisableMultithreading();
  configuration->SetIdleTimeout(settings.idleTimeoutMs).SetLoginTimeout(settings.loginTimeoutMs);

  NetDebug::UseEngineLog();
  s.netManager = std::make_unique<NetworkServerManager>(configuration);
  s.transport = transport;
  s.serviceManager.Init(s.netManager.get());
  // Services start before the port opens, so they are in place when the first peer connects.
  s.serviceManager.StartAll();
  // The throw leaves the manager and started services in the state; Stop, or the next Start
  // through it, takes them down.
  if (!s.netManager->Start(port)) throw std::runtime_error("NetServer cannot listen on port " + std::to_string(port));
}

void NetServer::Update(float deltaTime) {
  auto& s = State();
  if (!s.netManager) return;
  s.netManager->Update(deltaTime);
  s.serviceManager.Update(deltaTime);
}

void NetServer::Stop() {
  auto& s = State();
  // Services go first because they were given a raw pointer to the manager, which is destroyed
  // below.
  s.serviceManager.StopAll();
  if (s.netManager) s.netManager->Stop();
  s.netManager.reset();
  s.transport.reset();
  s.discoverServer.Close();
}

// Null before the first Start and after Stop.
NetworkServerManager* NetServer::NetManager() { return State().netManager.get(); }
ServiceManager& NetServer::ServiceManager() { return State().serviceManager; }
UDPDiscoverServerManager& NetServer::DiscoverServer() { return State().discoverServer; }
int NetServer::LocalPort() {
  auto& s = State();
  return s.transport ? s.transport->LocalPort() : 0;
}

}  // namespace peernet

/*
 * Runs one game-server connection and passes its events to a list of plug-ins. Install wires a
 * transport to a codec and publishes the pair; from then on received bytes go from transport to
 * codec, and the decoded messages and state changes go to the plug-ins through ForEachGuarded.
 * Outgoing typed messages take the opposite way, plug-ins first and codec second. Other methods
 * take their own reference to the codec from Network(), and the plug-in list is read without a
 * lock because Connect freezes it.
 */
#include "online/net_client_manager.h"

#include <boost/describe/enum_to_string.hpp>

#include "engine/reflect/type_name.h"
#include "online/log_mask.h"
#include "online/message_json.h"
#include "online/socket_io.h"

namespace online {

NetClientManager::~NetClientManager() {
  if (Network()) Dispose();
  // Plug-ins may hold threads of their own even without a codec (a heartbeat added before Init).
  for (Plugin& p : plugins) p.plugin.reset();
}

void NetClientManager::Install(std::unique_ptr<INetworkInterface> codec, std::unique_ptr<SocketBase> transport,
                               ProtocolType protocolType) {
  if (Network()) Dispose();
  // Read before the requested protocol overwrites it, so the log shows the value the transport was
  // constructed with.
  const ProtocolType started = transport->m_protocolType;
  engine::Debug::Log(std::string("protocolType ") +
                     (started == ProtocolType::Tcp ? "Tcp" : started == ProtocolType::Udp ? "Udp" : "Unknown"));
  transport->m_protocolType = protocolType;
  codec->m_socketService = std::move(transport);
  // Wiring is done before the codec is published, so another thread calling Network() gets either
  // nothing or a fully initialised codec.
  NetInit(*codec);
  std::lock_guard guard(m_networkLock);
  s_network = std::move(codec);
}

void NetClientManager::NetInit(INetworkInterface& codec) {
  SocketBase& transport = *codec.m_socketService;
  INetworkInterface* c = &codec;
  // A plain pointer is enough here: the codec owns the transport that holds this callback.
  transport.m_byteCallBack = [c](std::span<const std::uint8_t> data, int& offset, int length) {
    c->SpiltMessage(data, offset, length);
  };
  transport.m_connectStatusCallback = [this](NetworkState status) { ConnectStatusChange(status); };
  transport.Init();
  codec.Init();
  codec.m_messageCallBack = [this](NetWorkMessage message) { ReceviceMeaasge(std::move(message)); };
  // Plug-ins added here already point at this client (and a heartbeat's threads may be reading it).
  for (Plugin& p : plugins)
    if (p.plugin->s_network != this) p.plugin->SetNetwork(this);
}

void NetClientManager::AddChecked(const std::type_info& type, std::unique_ptr<NetPluginBase> plugin,
                                  std::span<const engine::Value> params) {
  const std::string full = engine::DemangledName(type);
  std::string name(engine::SimpleNameOf(full));
  if (m_frozen) throw engine::Exception("NetClientManager: plug-ins are added before Connect (" + name + ")");
  plugin->SetNetwork(this);
  // Init runs before the plug-in joins the list, so one that throws is never stored, and GetPlugin
  // for its class still gives null during Init. The client is set first because Init may use it.
  plugin->Init(params);
  plugins.push_back(Plugin{std::type_index(type), std::move(name), std::move(plugin)});
}

// Matches the exact class only: a plug-in added as a derived class is not found by its base.
NetPluginBase* NetClientManager::Find(std::type_index type) const {
  for (const Plugin& p : plugins)
    if (p.type == type) return p.plugin.get();
  return nullptr;
}

// Calls run in insertion order with no lock held, and several threads may be in here at once.
// `call` must not add plug-ins, since a growing vector would invalidate the loop.
template <class F>
void NetClientManager::ForEachGuarded(const char* event, F&& call) {
  for (Plugin& p : plugins) {
    try {
      call(*p.plugin);
    } catch (...) {
      engine::Debug::LogError(p.name + event + engine::ExceptionText(std::current_exception()));
    }
  }
}

std::shared_ptr<INetworkInterface> NetClientManager::Network() const {
  // The lock covers only the copy of the pointer. That copy keeps the codec object alive after
  // Dispose has taken it out, but not its transport, which is why callers also test
  // m_socketService.
  std::lock_guard guard(m_networkLock);
  return s_network;
}

// Needs Init first: without a codec the address is logged and then dropped. A host name is
// resolved on the calling thread, which waits for the answer.
void NetClientManager::SetServer(const std::string& IP, int port) {
  engine::Debug::Log("Set IP=>" + IP + ":" + std::to_string(port));
  auto network = Network();
  if (socket_io::ParseLiteral(IP, port)) {
    if (network) network->SetIPAddress(IP, port);
    return;
  }
  std::vector<std::string> addresses = socket_io::Resolve(IP);
  engine::Debug::Log("解析域名：" + addresses.front());
  if (network && network->m_socketService) network->m_socketService->SetAddresses(std::move(addresses), port);
}

void NetClientManager::Connect() {
  // Set before connecting, because the transport's threads may walk the plug-ins from that moment.
  m_frozen = true;
  if (auto network = Network()) network->Connect();
}

void NetClientManager::DisConnect() {
  engine::Debug::Log("断开连接");
  if (auto network = Network()) network->Close();
}

std::optional<RemoteEndPoint> NetClientManager::RemoteIPEndPort() const {
  auto network = Network();
  if (!network || !network->m_socketService) return std::nullopt;
  return RemoteEndPoint{network->GetIPAddress(), network->m_socketService->m_port};
}

bool NetClientManager::IsConnect() const {
  auto network = Network();
  return network && network->m_socketService && network->m_socketService->isConnect;
}

void NetClientManager::SendMessage(const std::string& messageType, core::JsonObject& data) {
  auto network = Network();
  // Tested before the plug-ins run, so they do not see a message that is about to be refused.
  if (!network || !network->m_socketService || !network->m_socketService->isConnect) {
    engine::Debug::LogError("socket 未连接！");
    return;
  }
  ForEachGuarded(".OnSendMsg \n", [&](NetPluginBase& p) { p.OnSendMsg(messageType, data); });
  // An error from the codec reaches the caller here, whereas the overload that reads "MT" logs it.
  network->SendMessage(messageType, data);
}

void NetClientManager::SendMessage(core::JsonObject& data) {
  try {
    auto network = Network();
    if (!network || !network->m_socketService || !network->m_socketService->isConnect) {
      engine::Debug::LogError("socket 未连接！");
      return;
    }
    // A numeric type works too: 12 is sent as "12". An absent or null member is logged and nothing
    // is sent.
    auto mt = message_json::MemberText(data, "MT");
    if (mt) {
      network->SendMessage(*mt, data);
    } else {
      engine::Debug::LogError("NetworkManager SendMessage Error ：消息没有加 MT 字段！");
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("SendMessage Error " + engine::ExceptionText(e));
  }
}

void NetClientManager::SendMessage(std::span<const std::uint8_t> msg) {
  auto network = Network();
  if (network && network->m_socketService) network->m_socketService->Send(msg);
}

void NetClientManager::Update(float deltaTime) {
  (void)deltaTime;
  // The codec steps first; plug-ins are stepped even when there is no codec.
  if (auto network = Network()) network->Update();
  ForEachGuarded(".Update \n", [](NetPluginBase& p) { p.Update(); });
}

void NetClientManager::ReceviceMeaasge(NetWorkMessage message) {
  if (message.m_MessageType.empty()) {
    engine::Debug::LogError("ReceviceMeaasge m_MessageType is null !");
    return;
  }
  ForEachGuarded(".OnReceiveMsg \n", [&](NetPluginBase& p) { p.OnReceiveMsg(message); });
}

void NetClientManager::ConnectStatusChange(NetworkState status) {
  // Kept in a local because ForEachGuarded takes a bare character pointer, which must stay valid
  // throughout the loop.
  const std::string event = "=>" + std::string(boost::describe::enum_to_string(status, "Unknown")) + " \n";
  ForEachGuarded(event.c_str(), [&](NetPluginBase& p) { p.OnConnectStateChange(status); });
}

void NetClientManager::Dispose() {
  // Plug-ins end while the codec is still in place, so OnDispose can still reach it through the
  // client.
  ForEachGuarded(".OnDispose \n", [](NetPluginBase& p) { p.OnDispose(); });
  std::shared_ptr<INetworkInterface> network;
  {
    std::lock_guard guard(m_networkLock);
    // Only the swap happens under the lock. The threads joined below may call Network(), and
    // joining them with the lock held would deadlock.
    network.swap(s_network);
  }
  if (network) network->Dispose();  // joins the transport's threads
  m_frozen = false;
}

}  // namespace online

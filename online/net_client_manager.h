#pragma once
// NetClientManager: an instance-based client for the game server, beside the static front (NetworkManager).
// It owns one codec with its transport and a set of plug-ins, at most one per class, kept in the order they
// were added; every event of the connection (per-frame step, state change, received message, outgoing
// message, disposal) goes to every plug-in in that order, each call guarded so that a failing plug-in is
// logged ("<Plugin>.OnReceiveMsg \n<error>", ...) and the others still run.
//
//   NetClientManager client;
//   client.Init<JsonNetworkService, SocketService>(ProtocolType::Tcp);
//   client.AddPlugin<MessageDispatcherNetPlugin>();   // raises what arrives as input events, drives Update
//   client.AddPlugin<HeartBeatNetPlugin>(3000);
//   client.SetServer("127.0.0.1", port);
//   client.Connect();
//
// Plug-ins are added before Connect (AddPlugin throws afterwards, until Dispose): from Connect on, the
// transport's and the heartbeat's threads walk the plug-ins, so the set no longer changes. Dispose ends the
// plug-ins (whose threads are joined there), then the codec and transport (whose threads are joined too);
// the plug-ins stay in the set.
//
// The codec is held through a lock, so the threads that send or ask for the state never see it half made or
// gone; sends run on the caller's thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "core/json/json_value.h"
#include "engine/base/log.h"
#include "online/net_plugin_base.h"
#include "online/network_interface.h"
#include "online/network_types.h"

namespace online {

struct RemoteEndPoint {
  std::string address;
  int port = 0;
};

class NetClientManager {
 public:
  NetClientManager() = default;
  ~NetClientManager();
  NetClientManager(const NetClientManager&) = delete;
  NetClientManager& operator=(const NetClientManager&) = delete;

  // Makes the codec T over a new transport S speaking `protocolType`, and wires them to this client.
  template <class T, class S>
  void Init(ProtocolType protocolType) {
    Install(std::make_unique<T>(), std::make_unique<S>(), protocolType);
  }

  // The plug-in of class T, made and initialised with `params` when this client has none yet.
  template <class T, class... P>
  T& AddPlugin(P&&... params);
  template <class T>
  T* GetPlugin() const;

  // An address literal directly; a host name through the resolver (throws engine::Exception when it fails).
  void SetServer(const std::string& IP, int port);
  void Connect();
  void DisConnect();
  // The server's end point; none before Init.
  std::optional<RemoteEndPoint> RemoteIPEndPort() const;
  bool IsConnect() const;

  // Through the plug-ins (OnSendMsg), then the codec; only while connected.
  void SendMessage(const std::string& messageType, core::JsonObject& data);
  // By the "MT" member of `data`; the plug-ins do not see it.
  void SendMessage(core::JsonObject& data);
  // The bytes straight to the transport.
  void SendMessage(std::span<const std::uint8_t> msg);

  // The per-frame step (main thread): the codec's, then every plug-in's.
  void Update(float deltaTime);
  // The codec's message callback and the transport's state callback (any thread).
  void ReceviceMeaasge(NetWorkMessage message);
  void ConnectStatusChange(NetworkState status);
  void Dispose();

  std::shared_ptr<INetworkInterface> Network() const;

 private:
  struct Plugin {
    std::type_index type;
    std::string name;
    std::unique_ptr<NetPluginBase> plugin;
  };
  void Install(std::unique_ptr<INetworkInterface> codec, std::unique_ptr<SocketBase> transport,
               ProtocolType protocolType);
  void NetInit(INetworkInterface& codec);
  void AddChecked(const std::type_info& type, std::unique_ptr<NetPluginBase> plugin,
                  std::span<const engine::Value> params);
  NetPluginBase* Find(std::type_index type) const;
  template <class F>
  void ForEachGuarded(const char* event, F&& call);

  std::vector<Plugin> plugins;       // insertion order; changed only before Connect
  std::atomic<bool> m_frozen{false};  // Connect has run: the plug-ins no longer change
  mutable std::mutex m_networkLock;  // guards s_network (the pointer, not the codec)
  std::shared_ptr<INetworkInterface> s_network;
};

template <class T, class... P>
T& NetClientManager::AddPlugin(P&&... params) {
  static_assert(std::is_base_of_v<NetPluginBase, T>, "AddPlugin<T>: T is a NetPluginBase");
  if (NetPluginBase* existing = Find(typeid(T))) return static_cast<T&>(*existing);
  auto made = std::make_unique<T>();
  T& ref = *made;
  const engine::Value values[] = {engine::Value(), engine::Value(std::forward<P>(params))...};
  AddChecked(typeid(T), std::move(made), std::span<const engine::Value>(values).subspan(1));
  return ref;
}

template <class T>
T* NetClientManager::GetPlugin() const {
  return static_cast<T*>(Find(typeid(T)));
}

}  // namespace online

#pragma once
// NetPluginBase: the base of the plug-ins of the plug-in network client (NetClientManager). The client calls
// each operation for every event of its connection, each call in its own guard; all are empty here.
//
// Threads: OnReceiveMsg and OnConnectStateChange arrive on the transport's threads, OnSendMsg on whichever
// thread sends (the heartbeat plug-in's sending thread too), Update and OnDispose on the main thread. A
// plug-in that keeps state across them guards it itself.

#include <span>
#include <string>

#include "core/json/json_value.h"
#include "engine/reflect/value.h"
#include "online/network_types.h"

namespace online {

class NetClientManager;

class NetPluginBase {
 public:
  virtual ~NetPluginBase() = default;

  // The owning client; set before Init.
  NetClientManager* s_network = nullptr;
  void SetNetwork(NetClientManager* client) { s_network = client; }

  // The values given to AddPlugin.
  virtual void Init(std::span<const engine::Value> paramArray) { (void)paramArray; }
  virtual void Update() {}
  virtual void OnConnectStateChange(NetworkState status) { (void)status; }
  virtual void OnReceiveMsg(const NetWorkMessage& message) { (void)message; }
  // Before the message is encoded: a plug-in may still change `data`.
  virtual void OnSendMsg(const std::string& messageType, core::JsonObject& data) { (void)messageType, (void)data; }
  virtual void OnDispose() {}
};

}  // namespace online

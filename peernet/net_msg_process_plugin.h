#pragma once
// Processing plug-ins: each owns one packet property. The data plug-in (property 0) turns message bodies
// into packets and back; the heartbeat, ping and reconnect plug-ins build on the same bases.
//
// INetworkHost is what a plug-in needs of the stack that owns it (NetworkCommon implements it). The host
// owns the configuration, which owns the plug-ins, so the plug-in's pointer to it never dangles.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "peernet/msg_packest.h"
#include "peernet/net_transport.h"
#include "peernet/safe_queue.h"
#include "peernet/session.h"

namespace peernet {

class NetConfiguration;

class INetworkHost {
 public:
  virtual ~INetworkHost() = default;
  virtual const NetConfiguration& Configuration() const = 0;
  // Queues a processed data packet for the main thread (called on the receive thread).
  virtual void ReceiveMsgPackest(MsgPackest packest) = 0;
  // A finished packet straight to the transport; false for a null session.
  virtual bool Sendbytes(const SessionPtr& session, std::span<const std::uint8_t> bytes) = 0;
  // Where a client connects (and reconnects) to.
  virtual std::string NetworkAddress() const { return "localhost"; }
  virtual int NetworkPort() const { return 7770; }
};

class NetMsgProcessPluginBase {
 public:
  virtual ~NetMsgProcessPluginBase() = default;

  // Sets the host, then OnInit. Called once when the stack starts.
  void Init(INetworkHost& host) {
    networkCommon = &host;
    OnInit();
  }

  virtual void OnInit() = 0;
  virtual void Release() = 0;
  virtual std::uint8_t GetNetProperty() const = 0;
  // Main thread, once per frame (seconds).
  virtual void Update(float /*deltaTime*/) {}
  virtual void ReceveProcess(MsgPackest& /*packest*/) {}
  // The finished packet, or none.
  virtual std::optional<std::vector<std::uint8_t>> SendProcess(const SessionPtr& /*session*/,
                                                               std::uint8_t /*msgProperty*/,
                                                               std::span<const std::uint8_t> /*datas*/) {
    return std::nullopt;
  }
  virtual void PeerConnectedEvent(const SessionPtr& /*session*/) {}
  virtual void DisconnectedEvent(const SessionPtr& /*session*/, const EDisconnectInfo& /*disconnectInfo*/) {}

  INetworkHost* Host() const { return networkCommon; }

 protected:
  INetworkHost* networkCommon = nullptr;  // not owned; set by Init
};

// A plug-in that queues its received packets (filled on the receive thread, read by the plug-in's own
// thread or the main thread).
class NetMsgProcessPackestPluginBase : public NetMsgProcessPluginBase {
 public:
  void ReceveProcess(MsgPackest& packest) override {
    msgQueue.Enqueue(std::move(packest));
    OnMsgReceve();
  }
  virtual void OnMsgReceve() {}

 protected:
  SafeQueue<MsgPackest> msgQueue;
};

}  // namespace peernet

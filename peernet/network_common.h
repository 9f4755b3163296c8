#pragma once
// NetworkCommon: the engine shared by the client and the server side. It owns the configuration, the
// sessions by connection id, a receive thread that reads transport events and routes packets to their
// plug-ins, a send thread that turns queued message bodies into packets, and the per-frame Update
// that hands connection events and typed messages to the message handler on the main thread.
//
//   receive thread (15 ms pause): transport events -> sessions, plug-ins -> netEventDatas / netMsgPackests
//   send thread (20 ms pause):    sendMsgLoop -> data plug-in -> transport
//   main thread, Update:          plug-in Updates, events to handler and owner, messages to handler
//
// With multithreading off both steps run inside Update instead. Stop ends and joins both threads before
// the configuration (and with it the transport) is released.

#include <chrono>
#include <functional>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "peernet/message_handler.h"
#include "peernet/net_configuration.h"
#include "peernet/net_msg_process_plugin.h"
#include "peernet/periodic_thread.h"
#include "peernet/safe_queue.h"

namespace peernet {

class NetworkCommon : public INetworkHost {
 public:
  static constexpr int deltaTimeThread = 15;      // ms, the receive thread's pause
  static constexpr int sendDeltaTimeThread = 20;  // ms, the send thread's pause

  struct SendMsgTempData {
    SessionPtr session;
    std::vector<std::uint8_t> datas;
  };

  // Initialises the configuration with this stack, then starts the threads when multithreading is on.
  // A null configuration throws std::invalid_argument "NetConfiguration is null ! ".
  explicit NetworkCommon(std::shared_ptr<NetConfiguration> configuration);
  // Stops what is still running. A derived side calls Stop in its own destructor, so its stop hook runs.
  ~NetworkCommon() override;
  NetworkCommon(const NetworkCommon&) = delete;
  NetworkCommon& operator=(const NetworkCommon&) = delete;

  bool NetStart(int port);
  // The main-thread step, once per frame (seconds).
  void Update(float deltaTime);
  // The owner's stop hook, the threads ended and joined, the configuration released. Once only.
  void Stop();

  // Serialises on the calling thread and queues the body for the send thread. An empty `msgType` is
  // taken from the message.
  bool SendData(const SessionPtr& session, std::string msgType, const INetSerializable* messageData);
  bool SendData(const SessionPtr& session, const INetSerializable& messageData) {
    return SendData(session, {}, &messageData);
  }

  // INetworkHost
  const NetConfiguration& Configuration() const override { return *configuration_; }
  void ReceiveMsgPackest(MsgPackest packest) override { netMsgPackests_.Enqueue(std::move(packest)); }
  bool Sendbytes(const SessionPtr& session, std::span<const std::uint8_t> bytes) override;
  std::string NetworkAddress() const override;
  int NetworkPort() const override { return networkPort_.load(); }

  void AddNetEvent(TransportEventData eventData);

  INetworkTransport* Transport() const { return configuration_ ? configuration_->Transport() : nullptr; }
  IMessageHandler* MsgManager() const { return configuration_->GetMessageHander().get(); }
  const std::shared_ptr<NetConfiguration>& ConfigurationPtr() const { return configuration_; }
  bool Stopped() const { return stopped_; }

  // The receive and send steps (run by the threads, or by Update without multithreading).
  void LoopDealwithReceiveData();
  void Send2TransportProcess();

 protected:
  virtual void OnStopEvent() {}
  virtual void OnUpdate(float /*deltaTime*/) {}
  virtual void PeerConnectedEvent(const SessionPtr& /*session*/) {}
  virtual void OnDisconnectedEvent(const SessionPtr& /*session*/, const EDisconnectInfo& /*disconnectInfo*/) {}

  void SetAddress(std::string address, int port);
  // Silent connections are dropped after this long (0: never). Used on the receive step only.
  void SetIdleTimeout(std::chrono::milliseconds timeout) { idleTimeoutMs_ = timeout.count(); }
  // Connections for which `loggedIn` is still false this long after they connected are dropped
  // (0: never), whatever else they send.
  void SetLoginDeadline(std::chrono::milliseconds deadline, std::function<bool(const SessionPtr&)> loggedIn) {
    std::lock_guard lock(login_lock_);
    loginDeadlineMs_ = deadline.count();
    loggedIn_ = std::move(loggedIn);
  }

 private:
  struct SessionEntry {
    SessionPtr session;
    std::chrono::steady_clock::time_point lastHeard;
    std::chrono::steady_clock::time_point connectedAt;
    bool dropAsked = false;  // the login deadline passed and the transport was asked to close it
  };

  void OnHandleEvent(const TransportEventData& eventData);
  void OnHandleMsgPackests();
  void DropSilentSessions();

  std::shared_ptr<NetConfiguration> configuration_;
  mutable std::mutex address_lock_;  // guards networkAddress_
  std::string networkAddress_ = "localhost";
  std::atomic<int> networkPort_{7770};

  std::map<std::int64_t, SessionEntry> sessions_;  // receive step only
  std::atomic<std::int64_t> idleTimeoutMs_{0};
  std::mutex login_lock_;  // guards loginDeadlineMs_ and loggedIn_ (set while the receive thread runs)
  std::int64_t loginDeadlineMs_ = 0;
  std::function<bool(const SessionPtr&)> loggedIn_;
  std::chrono::steady_clock::time_point lastSweep_{};

  std::mutex events_lock_;  // guards netEventDatas_
  std::deque<TransportEventData> netEventDatas_;
  SafeQueue<MsgPackest> netMsgPackests_;
  SafeQueue<SendMsgTempData> sendMsgLoop_;

  std::mutex step_lock_;  // one receive step at a time (the thread, or Update without threads)
  PeriodicThread receiveUpdateThread_;
  PeriodicThread sendUpdateThread_;
  bool stopped_ = false;
};

}  // namespace peernet

#pragma once
// AutoReconnectPlugin (client, registry key 99, never on the wire): after an unexpected disconnect it
// calls the transport's Connect with the client's address and port, first one tick (500 ms) later,
// then every `updateTime` + 1 tick (4.5 s), with no limit, until a connection is reported.
//
// A disconnect the client asked for (DisconnectPeerCalled) never starts the loop and ends a running
// one; so do a connect, switching it off, ForceStopReconnect and Release. After Release no loop starts
// until the next OnInit.

#include <atomic>
#include <mutex>

#include "peernet/net_msg_process_plugin.h"
#include "peernet/net_property.h"
#include "peernet/periodic_thread.h"
#include "peernet/side_configurations.h"

namespace peernet {

class AutoReconnectPlugin : public NetMsgProcessPluginBase, public ISwitchablePlugin {
 public:
  static constexpr int ThreadUpdateTime = 500;  // ms

  ~AutoReconnectPlugin() override { reconnectThread_.Stop(); }

  void OnInit() override { isRelease_ = false; }
  void Release() override;
  std::uint8_t GetNetProperty() const override { return kReconnectPluginKey; }
  void PeerConnectedEvent(const SessionPtr& session) override;
  void DisconnectedEvent(const SessionPtr& session, const EDisconnectInfo& disconnectInfo) override;

  bool Enable() const { return enable_.load(); }
  void SetEnable(bool enable) override;
  bool IsReconnecting() const { return isReconnecting_.load(); }
  void SetIsReconnecting(bool value) { isReconnecting_ = value; }
  void ForceStopReconnect() { StopLoop(); }
  bool ThreadRunning() const { return reconnectThread_.Running(); }
  // Without a thread the owner (or a test) drives ReconnectUpdate itself.
  void SetUseThread(bool useThread) { useThread_ = useThread; }

  // One tick of `deltaTime` ms: connect when the countdown has run out.
  void ReconnectUpdate(int deltaTime);

 private:
  void StopLoop();

  std::atomic<bool> enable_{true};
  std::atomic<bool> isReconnecting_{false};
  std::atomic<bool> isRelease_{false};
  std::atomic<bool> useThread_{true};
  std::atomic<int> updateTime_{3500};
  std::atomic<int> tempTime_{0};
  std::mutex loop_lock_;  // orders starting and stopping the loop
  PeriodicThread reconnectThread_;
};

}  // namespace peernet

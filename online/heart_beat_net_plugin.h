#pragma once
// HeartBeatNetPlugin: keeps a plug-in client's connection alive and notices a dead one. While the client is
// connected a sending thread sends "HB" through the client every interval (so the other plug-ins see it),
// and a receiving thread expects "HB" messages back: after 2 x interval + 1000 ms without one it logs
// "HeartBeat Break connect" and disconnects the client. Both threads tick every 250 ms; each tick of the
// receiving thread takes at most one received heartbeat. While disconnected both countdowns are held at
// their start values, so a reconnect starts with full ones.
//
// The interval comes from AddPlugin's first value (milliseconds; negative means 3000; none keeps 3000). The
// countdowns and the interval are atomic; the received heartbeats are under their own lock. OnDispose (and
// the destructor) stop and join both threads within one tick. InitManual sets the interval without threads,
// and SendTick / ReceiveTick run one tick's work, for tests that drive the ticks themselves.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

#include "online/net_plugin_base.h"
#include "online/tick_threads.h"

namespace online {

class HeartBeatNetPlugin : public NetPluginBase {
 public:
  static constexpr std::string_view c_HeartBeatMT = "HB";
  static constexpr int ReciveThreadSleepTime = 250;
  static constexpr int SendThreadSleepTime = 250;

  ~HeartBeatNetPlugin() override { StopThreads(); }

  void Init(std::span<const engine::Value> paramArray) override;
  void OnReceiveMsg(const NetWorkMessage& message) override;
  void OnDispose() override { StopThreads(); }
  virtual bool IsHeartBeatMessage(const NetWorkMessage& message) const {
    return message.m_MessageType == c_HeartBeatMT;
  }
  virtual void SendHeartBeatMessage();

  // Takes one received heartbeat; false when none is waiting.
  bool GetHeartBeatMessage();
  float HeatBeatSendSpaceTime() const { return m_heatBeatSendSpaceTime; }
  void SetHeatBeatSendSpaceTime(float value);
  void ResetSendTimer() { m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load(); }
  void ResetReceviceTimer() { m_receviceHeatBeatTimer = 2 * m_heatBeatSendSpaceTime.load() + 1000; }

  void InitManual(std::span<const engine::Value> paramArray);
  void SendTick();
  void ReceiveTick();
  float SendCountdown() const { return m_sendHeatBeatTimer; }
  float ReceiveCountdown() const { return m_receviceHeatBeatTimer; }
  bool Running() const { return m_threads.Running(); }

 private:
  void StopThreads() { m_threads.Stop(); }

  std::atomic<float> m_heatBeatSendSpaceTime{3000};
  std::atomic<float> m_sendHeatBeatTimer{3000};
  std::atomic<float> m_receviceHeatBeatTimer{7000};
  std::mutex m_heartBeatLock;  // guards s_messageListHeartBeat
  std::deque<NetWorkMessage> s_messageListHeartBeat;
  TickThreads m_threads;  // last: joined before the countdowns and the queue go
};

}  // namespace online

#pragma once
// HeartBeatBase: keeps the game-server connection alive and detects a dead one. While the front is
// connected a send thread sends {"MT":"HB"} every interval, and a watchdog thread expects "HB" replies:
// after 2 x interval + 1000 ms without one it logs "HeartBeat Break connect" and disconnects. Both threads
// tick every 250 ms; each tick of the watchdog takes at most one received heartbeat. While disconnected
// both countdowns are held at their start values.
//
// The countdowns are atomic (the property setter runs on another thread than the send thread). Dispose
// stops and joins both threads within one tick. Tests drive the ticks themselves: InitManual sets the
// interval without threads, and SendTick / ReceiveTick each run one tick's work.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "online/network_types.h"
#include "online/tick_threads.h"

namespace online {

class HeartBeatBase {
 public:
  static constexpr std::string_view c_HeartBeatMT = "HB";
  static constexpr int ReciveThreadSleepTime = 250;
  static constexpr int SendThreadSleepTime = 250;

  virtual ~HeartBeatBase() { Dispose(); }

  virtual void Init(int spaceTime);
  virtual void Dispose();
  virtual bool IsHeartBeatMessage(const NetWorkMessage& msg) const { return msg.m_MessageType == c_HeartBeatMT; }
  virtual void SendHeartBeatMessage();

  float HeatBeatSendSpaceTime() const { return m_heatBeatSendSpaceTime; }
  void SetHeatBeatSendSpaceTime(float value);
  void ResetSendTimer() { m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load(); }
  void ResetReceviceTimer() { m_receviceHeatBeatTimer = 2 * m_heatBeatSendSpaceTime.load() + 1000; }

  // Sets the interval and arms both countdowns without starting the threads.
  void InitManual(int spaceTime);
  void SendTick();
  void ReceiveTick();
  float SendCountdown() const { return m_sendHeatBeatTimer; }
  float ReceiveCountdown() const { return m_receviceHeatBeatTimer; }

 private:
  std::atomic<float> m_heatBeatSendSpaceTime{3000};
  std::atomic<float> m_sendHeatBeatTimer{0};
  std::atomic<float> m_receviceHeatBeatTimer{0};
  TickThreads m_threads;  // last: joined before the countdowns go
};

}  // namespace online

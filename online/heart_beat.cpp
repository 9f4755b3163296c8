/*
 * Runs two countdowns over the NetworkManager connection, one pacing the sends and one measuring
 * silence. Init arms both and starts the threads that call SendTick and ReceiveTick, which share
 * state only through the atomic members.
 */
#include "online/heart_beat.h"

#include "engine/base/log.h"
#include "online/network_manager.h"

namespace online {

// Zero is kept as given; only a negative value becomes 3000. That default arms the receive
// countdown with 2 x 3000 + 1000 = 7000 ms, which is 28 ticks without a reply.
void HeartBeatBase::InitManual(int spaceTime) {
  const float interval = spaceTime < 0 ? 3000.0f : static_cast<float>(spaceTime);
  m_heatBeatSendSpaceTime = interval;
  m_sendHeatBeatTimer = interval;
  m_receviceHeatBeatTimer = 2 * interval + 1000;
}

void HeartBeatBase::Init(int spaceTime) {
  // Threads of an earlier Init must be gone before the countdowns are armed again.
  Dispose();
  InitManual(spaceTime);
  m_threads.Start(std::chrono::milliseconds(ReciveThreadSleepTime), [this] { ReceiveTick(); },
                  std::chrono::milliseconds(SendThreadSleepTime), [this] { SendTick(); });
}

void HeartBeatBase::Dispose() { m_threads.Stop(); }

void HeartBeatBase::SetHeatBeatSendSpaceTime(float value) {
  // The receive countdown is not re-armed here; it picks up the new interval at its next reset.
  m_heatBeatSendSpaceTime = value < 0 ? 3000.0f : value;
  m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load();
}

void HeartBeatBase::SendHeartBeatMessage() {
  core::JsonObject empty;
  NetworkManager::SendMessage(std::string(c_HeartBeatMT), empty);
}

void HeartBeatBase::SendTick() {
  if (NetworkManager::IsConnect()) {
    // Tested before counting down: from 3000, twelve ticks reach 0 and the thirteenth sends.
    if (m_sendHeatBeatTimer <= 0) {
      m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load();
      SendHeartBeatMessage();
    } else {
      m_sendHeatBeatTimer = m_sendHeatBeatTimer - static_cast<float>(SendThreadSleepTime);
    }
  } else {
    m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load();
  }
}

void HeartBeatBase::ReceiveTick() {
  if (NetworkManager::IsConnect()) {
    if (NetworkManager::GetHeartBeatMessage()) {
      ResetReceviceTimer();
    } else {
      m_receviceHeatBeatTimer = m_receviceHeatBeatTimer - static_cast<float>(ReciveThreadSleepTime);
    }
    if (m_receviceHeatBeatTimer <= 0) {
      engine::Debug::Log("HeartBeat Break connect");
      // Held at the start value from here: the next tick finds the link down, or a fresh one.
      ResetReceviceTimer();
      NetworkManager::DisConnect();
    }
  } else {
    ResetReceviceTimer();
  }
}

}  // namespace online

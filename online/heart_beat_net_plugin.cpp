/*
 * Keeps heartbeats flowing through the client that owns the plug-in. Received heartbeats are
 * queued by OnReceiveMsg and taken out by ReceiveTick, which refills the silence countdown for
 * each one, while SendTick paces the outgoing ones. Init stops the old threads, sets the interval
 * and then starts new ones.
 */
#include "online/heart_beat_net_plugin.h"

#include "engine/base/log.h"
#include "online/net_client_manager.h"

namespace online {

void HeartBeatNetPlugin::InitManual(std::span<const engine::Value> paramArray) {
  if (!paramArray.empty()) {
    const engine::Value& first = paramArray.front();
    float interval = 0;
    // The value is asked for each integer type in turn; anything else, a float included, throws.
    if (const auto* i = first.TryGet<int>()) {
      interval = static_cast<float>(*i);
    } else if (const auto* l = first.TryGet<std::int64_t>()) {
      interval = static_cast<float>(*l);
    } else {
      throw engine::Exception("HeartBeatNetPlugin: the interval is an integer of milliseconds, not a " +
                              std::string(first.TypeName()));
    }
    SetHeatBeatSendSpaceTime(interval);
  }
  // Both resets derive from the interval, so they must follow the setter. They also arm the
  // countdowns when no value was passed.
  ResetSendTimer();
  ResetReceviceTimer();
}

void HeartBeatNetPlugin::Init(std::span<const engine::Value> paramArray) {
  // Stopping comes first, so if InitManual throws, the plug-in is left with no threads running.
  StopThreads();
  InitManual(paramArray);
  m_threads.Start(std::chrono::milliseconds(ReciveThreadSleepTime), [this] { ReceiveTick(); },
                  std::chrono::milliseconds(SendThreadSleepTime), [this] { SendTick(); });
}

void HeartBeatNetPlugin::SetHeatBeatSendSpaceTime(float value) {
  m_heatBeatSendSpaceTime = value < 0 ? 3000.0f : value;
  m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load();
}

void HeartBeatNetPlugin::OnReceiveMsg(const NetWorkMessage& message) {
  // Other messages are ignored here, so the queue holds heartbeats only.
  if (!IsHeartBeatMessage(message)) return;
  std::lock_guard guard(m_heartBeatLock);
  s_messageListHeartBeat.push_back(message);
}

bool HeartBeatNetPlugin::GetHeartBeatMessage() {
  std::lock_guard guard(m_heartBeatLock);
  if (s_messageListHeartBeat.empty()) return false;
  // One entry goes per call, so three queued heartbeats refill the countdown on three successive
  // ticks.
  s_messageListHeartBeat.pop_front();
  return true;
}

void HeartBeatNetPlugin::SendHeartBeatMessage() {
  if (s_network == nullptr) return;
  core::JsonObject empty;
  s_network->SendMessage(std::string(c_HeartBeatMT), empty);
}

void HeartBeatNetPlugin::SendTick() {
  if (s_network != nullptr && s_network->IsConnect()) {
    if (m_sendHeatBeatTimer <= 0) {
      ResetSendTimer();
      SendHeartBeatMessage();
    } else {
      m_sendHeatBeatTimer = m_sendHeatBeatTimer - static_cast<float>(SendThreadSleepTime);
    }
  } else {
    ResetSendTimer();
  }
}

void HeartBeatNetPlugin::ReceiveTick() {
  if (s_network != nullptr && s_network->IsConnect()) {
    if (GetHeartBeatMessage()) {
      ResetReceviceTimer();
    } else {
      m_receviceHeatBeatTimer = m_receviceHeatBeatTimer - static_cast<float>(ReciveThreadSleepTime);
    }
    // With an interval of 1000 the countdown starts at 3000, so the twelfth silent tick
    // disconnects.
    if (m_receviceHeatBeatTimer <= 0) {
      engine::Debug::Log("HeartBeat Break connect");
      ResetReceviceTimer();  // held at the start value: the next tick finds the link down, or a fresh one
      s_network->DisConnect();
    }
  } else {
    ResetReceviceTimer();
  }
}

}  // namespace online

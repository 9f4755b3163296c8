/*
 * Turns connection events into the start or end of a timed loop that calls the transport's
 * Connect. isReconnecting_ gates each tick, and loop_lock_ keeps a start and a stop from
 * overlapping. The ticks themselves do not take that lock.
 */
#include "peernet/auto_reconnect_plugin.h"

#include <string>

#include "peernet/net_configuration.h"
#include "peernet/net_debug.h"

namespace peernet {

void AutoReconnectPlugin::Release() {
  isRelease_ = true;
  StopLoop();
}

void AutoReconnectPlugin::SetEnable(bool enable) {
  enable_ = enable;
  if (!enable) StopLoop();
}

void AutoReconnectPlugin::PeerConnectedEvent(const SessionPtr&) { StopLoop(); }

void AutoReconnectPlugin::DisconnectedEvent(const SessionPtr&, const EDisconnectInfo& disconnectInfo) {
  if (isRelease_) return;
  std::lock_guard lock(loop_lock_);
  if (disconnectInfo.Reason == EDisconnectReason::DisconnectPeerCalled) {
    if (isReconnecting_) {
      isReconnecting_ = false;
      // Stopped directly, because StopLoop would lock the non-recursive loop_lock_ a second time.
      reconnectThread_.Stop();
    }
    return;
  }
  // A further disconnect while the loop runs leaves its countdown as it is.
  if (isReconnecting_ || !enable_) return;
  NetDebug::Log("DisconnectedEvent 开始重连");
  isReconnecting_ = true;
  tempTime_ = 0;
  if (useThread_)
    reconnectThread_.Start(std::chrono::milliseconds(ThreadUpdateTime), [this] { ReconnectUpdate(ThreadUpdateTime); });
}

void AutoReconnectPlugin::ReconnectUpdate(int deltaTime) {
  if (!isReconnecting_) return;
  // Zero still counts as waiting: from 0 the first tick goes to -500 and the second connects. From
  // 3500, eight ticks of 500 reach -500 and the ninth connects.
  if (tempTime_ >= 0) {
    tempTime_ -= deltaTime;
    return;
  }
  tempTime_ = updateTime_.load();
  if (!networkCommon) return;
  const std::string address = networkCommon->NetworkAddress();
  const int port = networkCommon->NetworkPort();
  NetDebug::Log("开始重新连接:" + address + ":" + std::to_string(port));
  if (auto* transport = networkCommon->Configuration().Transport()) transport->Connect(address, port);
}

void AutoReconnectPlugin::StopLoop() {
  std::lock_guard lock(loop_lock_);
  isReconnecting_ = false;
  reconnectThread_.Stop();
}

}  // namespace peernet

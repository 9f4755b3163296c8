/*
 * Keeps connections alive and measures delay with small packets that carry a property code. On the
 * client, a timed update sends heartbeat asks and ends the connection after too many go
 * unanswered, while another sends time stamps and computes the ping from their echo. The server
 * side replies at once on the session a packet came from. Client state is shared between the
 * update and the connection events, so it is guarded by state_lock_, and sending happens after the
 * lock is released.
 */
#include "peernet/keep_alive_plugins.h"

#include <string>

#include "peernet/endian_bit_converter.h"
#include "peernet/msg_packest.h"
#include "peernet/net_clock.h"
#include "peernet/net_configuration.h"
#include "peernet/net_debug.h"

namespace peernet {

// The header is big-endian whatever the configuration says; only the ping's time stamp follows the
// configured byte order.
std::vector<std::uint8_t> KeepAlivePacket(std::uint8_t property, std::span<const std::uint8_t> contents) {
  return MsgPackest::Write2Bytes(ByteOrder::BigEndian, 0, 0, 0, property, contents);
}

// ---- heartbeat ask (client) ----

void NetHeartBeatPingPlugin::OnInit() {
  // Built before the thread starts, because the thread's updates read it without taking the lock.
  sendBytes_ = KeepAlivePacket(static_cast<std::uint8_t>(NetProperty::HeartBeatClinetSend));
  if (networkCommon->Configuration().UseMultithreading())
    heardBeatThread_.Start(std::chrono::milliseconds(ThreadUpdateTime), [this] { ClientHeardBeatUpdate(ThreadUpdateTime); });
}

void NetHeartBeatPingPlugin::Update(float deltaTime) {
  // With multithreading on, the thread already counts the time down; going on here would count it
  // twice.
  if (networkCommon && networkCommon->Configuration().UseMultithreading()) return;
  ClientHeardBeatUpdate(static_cast<int>(deltaTime * 1000.0f));
}

void NetHeartBeatPingPlugin::PeerConnectedEvent(const SessionPtr& session) {
  std::lock_guard lock(state_lock_);
  session_ = session;
  isConnect_ = true;
  // Messages left from an earlier session would otherwise pass as a sign of life from the new one.
  msgQueue.Clear();
  tempTime_ = heatBeatTime_.load();
  lostCount_ = 0;
}

void NetHeartBeatPingPlugin::DisconnectedEvent(const SessionPtr&, const EDisconnectInfo&) {
  std::lock_guard lock(state_lock_);
  isConnect_ = false;
}

void NetHeartBeatPingPlugin::SetheatBeatTime(int time) {
  // Values of zero or less are ignored. A new interval applies from the next time the countdown is
  // set, not to the one already running.
  if (time > 0) heatBeatTime_ = time;
}

int NetHeartBeatPingPlugin::lostCount() const {
  std::lock_guard lock(state_lock_);
  return lostCount_;
}

int NetHeartBeatPingPlugin::tempTime() const {
  std::lock_guard lock(state_lock_);
  return tempTime_;
}

void NetHeartBeatPingPlugin::ClientHeardBeatUpdate(int deltaTime) {
  SessionPtr target;
  bool drop = false;
  int lost = 0;
  {
    std::lock_guard lock(state_lock_);
    if (!isConnect_) return;
    // One queued message is enough to restart the countdown and clear the losses; its contents are
    // not looked at.
    if (msgQueue.Count() > 0) {
      msgQueue.Clear();
      tempTime_ = heatBeatTime_.load();
      lostCount_ = 0;
      return;
    }
    // The tick that brings the countdown to zero or below still returns, and the next one acts.
    // From 1000 in steps of 300 it goes 700, 400, 100, -200, and the fifth call sends.
    if (tempTime_ > 0) {
      tempTime_ -= deltaTime;
      return;
    }
    // Counts each expiry as lost until a message resets it, and each one lengthens the wait by 2:
    // 1002, then 1004 for an interval of 1000. At MaxLostCount the connection is dropped instead
    // of asked again, so a limit of 3 allows two asks.
    ++lostCount_;
    tempTime_ = heatBeatTime_.load() + 2 * lostCount_;
    target = session_;
    lost = lostCount_;
    if (lostCount_ >= MaxLostCount) {
      drop = true;
      // Stops further updates from acting until PeerConnectedEvent sets it again, so one timeout
      // disconnects once.
      isConnect_ = false;
      lostCount_ = 0;
    }
  }
  // The sends happen outside the lock: the transport may call back into the stack.
  if (!target || !networkCommon) return;
  if (!drop) {
    target->StatisticSendPackets(static_cast<std::uint8_t>(NetProperty::HeartBeatClinetSend),
                                 static_cast<std::int64_t>(sendBytes_.size()));
    networkCommon->Sendbytes(target, sendBytes_);
    return;
  }
  NetDebug::Log("ClientHeardBeatUpdate Disconnect! lostCount:" + std::to_string(lost));
  if (auto* transport = networkCommon->Configuration().Transport())
    transport->Disconnect(target->ConnectionId(), EDisconnectReason::Timeout);
}

// ---- heartbeat answer (server) ----

void NetHeartBeatPongPlugin::OnInit() {
  sendBytes_ = KeepAlivePacket(static_cast<std::uint8_t>(NetProperty::HeartBeatServerSend));
}

void NetHeartBeatPongPlugin::ReceveProcess(MsgPackest& packest) {
  if (networkCommon) networkCommon->Sendbytes(packest.session, sendBytes_);
}

// ---- ping (client) ----

void NetPingPlugin::OnInit() {
  byteOrder_ = networkCommon->Configuration().byteOrder();
  isInit_ = true;
  // SetEnable may be called before this; it then only records the wish, and the thread starts
  // here.
  if (enable_) EnableFunc();
}

void NetPingPlugin::Release() {
  isInit_ = false;
  pingThread_.Stop();
}

void NetPingPlugin::SetEnable(bool enable) {
  enable_ = enable;
  if (isInit_ && enable) EnableFunc();
  else DisableFunc();
}

void NetPingPlugin::EnableFunc() {
  if (pingThread_.Running()) return;
  {
    std::lock_guard lock(state_lock_);
    countdown_ = pingDelayTime_.load();
  }
  if (!useThread_) return;
  pingThread_.Start(std::chrono::milliseconds(ThreadUpdateTime), [this] { PingUpdate(); });
}

void NetPingPlugin::SetPingDelayTime(int time) {
  if (time > 0) pingDelayTime_ = time;
}

void NetPingPlugin::PeerConnectedEvent(const SessionPtr& session) {
  std::lock_guard lock(state_lock_);
  session_ = session;
  isConnect_ = true;
}

void NetPingPlugin::DisconnectedEvent(const SessionPtr&, const EDisconnectInfo&) {
  std::lock_guard lock(state_lock_);
  isConnect_ = false;
}

void NetPingPlugin::PingUpdate() {
  SessionPtr target;
  {
    std::lock_guard lock(state_lock_);
    if (!enable_ || !isConnect_) return;
    MsgPackest answer;
    if (msgQueue.TryDequeue(answer)) {
      // The stamp takes eight bytes, so a shorter answer leaves ping_ unchanged.
      if (answer.contents.size() >= 8) {
        const auto& converter = byteOrder_ == ByteOrder::BigEndian ? EndianBitConverter::Big() : EndianBitConverter::Little();
        const std::int64_t sent = converter.ToInt64(answer.contents, 0);
        // Both times come from this machine's clock, since the server only echoes the stamp, so
        // the two clocks need not agree. A difference of 400000 ticks gives 20.
        ping_ = static_cast<int>((NetClock::LocalNowTicks() - sent) / 20000);
      }
      msgQueue.Clear();
    }
    if (countdown_ > 0) {
      countdown_ -= ThreadUpdateTime;
      return;
    }
    countdown_ = pingDelayTime_.load();
    target = session_;
  }
  if (!target || !networkCommon) return;
  const auto& converter = byteOrder_ == ByteOrder::BigEndian ? EndianBitConverter::Big() : EndianBitConverter::Little();
  const auto stamp = converter.GetBytes(static_cast<std::int64_t>(NetClock::LocalNowTicks()));
  const auto packet = KeepAlivePacket(static_cast<std::uint8_t>(NetProperty::Ping), stamp);
  target->StatisticSendPackets(static_cast<std::uint8_t>(NetProperty::Ping), static_cast<std::int64_t>(packet.size()));
  networkCommon->Sendbytes(target, packet);
}

// ---- pong (server) ----

void NetPongPlugin::ReceveProcess(MsgPackest& packest) {
  if (!networkCommon) return;
  // The contents go back byte for byte, so the server need not know the byte order of the stamp.
  const auto packet = KeepAlivePacket(static_cast<std::uint8_t>(NetProperty::Pong), packest.contents);
  networkCommon->Sendbytes(packest.session, packet);
}

}  // namespace peernet

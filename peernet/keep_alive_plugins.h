#pragma once
// The keep-alive plug-ins. Their packets go straight to the transport (no counter, never compressed or
// encrypted): a 5-byte header with every flag 0, then the contents.
//
//   client NetHeartBeatPingPlugin  receives 2, sends 1 (no contents)      own 500 ms loop or the frame
//   server NetHeartBeatPongPlugin  receives 1, answers 2 (no contents)    the receive thread
//   client NetPingPlugin           receives 4, sends 3 (8-byte local ticks) own 50 ms loop
//   server NetPongPlugin           receives 3, answers 4 (the same contents) the receive thread
//
// The heartbeat waits `heatBeatTime` (7000 ms) after the connection or the last answer, then asks;
// each miss adds 2 ms to the next wait, and the fifth expiry without an answer drops the connection
// with Timeout. Data traffic does not count as an answer.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "peernet/net_msg_process_plugin.h"
#include "peernet/net_property.h"
#include "peernet/periodic_thread.h"
#include "peernet/side_configurations.h"

namespace peernet {

// A keep-alive packet: protocol 0, `property`, no encryption, no compression, then `contents`.
std::vector<std::uint8_t> KeepAlivePacket(std::uint8_t property, std::span<const std::uint8_t> contents = {});

class NetHeartBeatPingPlugin : public NetMsgProcessPackestPluginBase {
 public:
  static constexpr int ThreadUpdateTime = 500;  // ms
  static constexpr int MaxLostCount = 5;

  ~NetHeartBeatPingPlugin() override { heardBeatThread_.Stop(); }

  void OnInit() override;
  void Release() override { heardBeatThread_.Stop(); }
  std::uint8_t GetNetProperty() const override { return static_cast<std::uint8_t>(NetProperty::HeartBeatServerSend); }
  // Drives the tick when the configuration runs no background threads.
  void Update(float deltaTime) override;
  void PeerConnectedEvent(const SessionPtr& session) override;
  void DisconnectedEvent(const SessionPtr& session, const EDisconnectInfo& disconnectInfo) override;

  // Ignores values of 0 and below.
  void SetheatBeatTime(int time);
  // One tick of `deltaTime` ms (public so that tests can drive the countdown).
  void ClientHeardBeatUpdate(int deltaTime);

  int heatBeatTime() const { return heatBeatTime_.load(); }
  int lostCount() const;
  int tempTime() const;

 private:
  std::vector<std::uint8_t> sendBytes_;
  std::atomic<int> heatBeatTime_{7000};
  mutable std::mutex state_lock_;  // guards isConnect_, session_, tempTime_, lostCount_
  bool isConnect_ = false;
  SessionPtr session_;
  int tempTime_ = 7000;
  int lostCount_ = 0;
  PeriodicThread heardBeatThread_;
};

class NetHeartBeatPongPlugin : public NetMsgProcessPluginBase {
 public:
  void OnInit() override;
  void Release() override {}
  std::uint8_t GetNetProperty() const override { return static_cast<std::uint8_t>(NetProperty::HeartBeatClinetSend); }
  // Answers every ask on the receive thread; counts nothing.
  void ReceveProcess(MsgPackest& packest) override;

 private:
  std::vector<std::uint8_t> sendBytes_;
};

class NetPingPlugin : public NetMsgProcessPackestPluginBase, public ISwitchablePlugin {
 public:
  static constexpr int ThreadUpdateTime = 50;  // ms

  ~NetPingPlugin() override { pingThread_.Stop(); }

  void OnInit() override;
  void Release() override;
  std::uint8_t GetNetProperty() const override { return static_cast<std::uint8_t>(NetProperty::Pong); }
  void PeerConnectedEvent(const SessionPtr& session) override;
  void DisconnectedEvent(const SessionPtr& session, const EDisconnectInfo& disconnectInfo) override;

  // Half the last round trip in ms; -1 before the first answer.
  int Ping() const { return ping_.load(); }
  bool Enable() const { return enable_.load(); }
  // Stores the value; after OnInit, true starts the loop and false stops it.
  void SetEnable(bool enable) override;
  void EnableFunc();
  void DisableFunc() { pingThread_.Stop(); }
  // Ignores values of 0 and below; takes effect after the next ping.
  void SetPingDelayTime(int time);
  bool ThreadRunning() const { return pingThread_.Running(); }
  // Without a thread the owner (or a test) drives PingUpdate itself.
  void SetUseThread(bool useThread) { useThread_ = useThread; }

  // One pass of the loop (public so that tests can drive it): measure the oldest answer, count down,
  // ping. A pong shorter than 8 bytes cannot be measured and is dropped.
  void PingUpdate();

 private:
  std::atomic<bool> enable_{true};
  std::atomic<bool> isInit_{false};
  std::atomic<bool> useThread_{true};
  std::atomic<int> ping_{-1};
  std::atomic<int> pingDelayTime_{1000};
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
  mutable std::mutex state_lock_;  // guards isConnect_, session_, countdown_
  bool isConnect_ = false;
  SessionPtr session_;
  int countdown_ = 1000;
  PeriodicThread pingThread_;
};

class NetPongPlugin : public NetMsgProcessPluginBase {
 public:
  void OnInit() override {}
  void Release() override {}
  std::uint8_t GetNetProperty() const override { return static_cast<std::uint8_t>(NetProperty::Ping); }
  // Echoes the ping's contents unchanged.
  void ReceveProcess(MsgPackest& packest) override;
};

}  // namespace peernet

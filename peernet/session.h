#pragma once
// Session: one connection of the peer stack, made when the transport reports it and shared (by
// shared_ptr) by the receive and send threads, the queues and the main thread until all let go.
//
// The attribute map is guarded by the session's lock: the cipher reads and stores its key index and
// key from the send and the receive thread. WithAttributes runs a check-and-store under one hold of
// the lock, so a pair of attributes is always read and written together.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/value.h"
#include "peernet/net_statistics.h"

namespace peernet {

// The attributes of one session, in the order they were first set.
class SessionAttributes {
 public:
  const engine::Value* Find(std::string_view key) const;
  void Set(std::string_view key, engine::Value value);
  bool Remove(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  std::vector<std::string> Keys() const;

 private:
  std::vector<std::pair<std::string, engine::Value>> entries_;
};

class Session {
 public:
  explicit Session(std::int64_t connectionId, std::string remoteAddress = {})
      : connectionId_(connectionId), remoteAddress_(std::move(remoteAddress)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::int64_t ConnectionId() const { return connectionId_; }
  // The peer's host address as the transport saw it when the connection opened ("127.0.0.1",
  // "::ffff:10.0.0.2"); "" when the transport cannot tell. Fixed for the session's life.
  const std::string& RemoteAddress() const { return remoteAddress_; }

  // The number of the last data packet sent; changed only by the send step.
  std::uint32_t sendMsgCounter = 0;
  std::uint32_t receiveMsgCounter = 0;
  std::uint32_t AddSendCounter() { return ++sendMsgCounter; }
  bool CheckReceiveMsgCounter(std::uint32_t counter) const { return receiveMsgCounter < counter; }
  std::uint32_t SetReceiveCounter(std::uint32_t counter) { return receiveMsgCounter = counter; }

  // An empty value when the key is not set. Values are the system's type-erased engine::Value.
  engine::Value GetAttribute(std::string_view key) const;
  void SetAttribute(std::string_view key, engine::Value value);
  void RemoveAttribute(std::string_view key);
  bool ContainsAttributeKey(std::string_view key) const;
  std::vector<std::string> GetAttributeKeys() const;
  template <class Fn>
  decltype(auto) WithAttributes(Fn&& fn) {
    std::lock_guard lock(attributes_lock_);
    return std::forward<Fn>(fn)(attributes_);
  }

  bool UseStatistics() const { return useStatistics_.load(std::memory_order_relaxed); }
  void SetUseStatistics(bool on) { useStatistics_.store(on, std::memory_order_relaxed); }
  void OpenNetStatistics(bool isOpenStatistics) { SetUseStatistics(isOpenStatistics); }
  const std::shared_ptr<NetStatistics>& Statistics() const { return statistics_; }

  // With statistics on: the connect or disconnect time (local ticks; the forms without read the clock).
  void SetConnectTimeInStatistic();
  void SetConnectTimeInStatistic(std::int64_t localTicks);
  void SetDisconnectTimeInStatistic();
  void SetDisconnectTimeInStatistic(std::int64_t localTicks);
  // With statistics on: counts one packet (see NetStatistics for the routing by property).
  void StatisticReceivePackets(std::uint8_t property, std::int64_t byteSize);
  void StatisticSendPackets(std::uint8_t property, std::int64_t byteSize);

  // "ConnectionId:" and the id in decimal.
  std::string ToString() const { return "ConnectionId:" + std::to_string(connectionId_); }

 private:
  const std::int64_t connectionId_;
  const std::string remoteAddress_;
  mutable std::mutex attributes_lock_;  // guards attributes_
  SessionAttributes attributes_;
  std::atomic<bool> useStatistics_{false};
  std::shared_ptr<NetStatistics> statistics_ = std::make_shared<NetStatistics>();
};

using SessionPtr = std::shared_ptr<Session>;

}  // namespace peernet

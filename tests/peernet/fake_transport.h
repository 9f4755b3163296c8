/*
 * Replaces the network with lists in memory: calls from the stack are appended to records, and
 * Receive hands out events in the order a test queued them. One mutex is taken by every method, so
 * a test can queue and inspect while another thread drives the transport. Fields read directly
 * bypass that lock; With is the way to look at them while the stack may be running.
 */
#pragma once
// A transport that records what the stack asks of it and hands out events a test queues.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "peernet/net_transport.h"

namespace peernet_test {

class FakeTransport : public peernet::INetworkTransport {
 public:
  explicit FakeTransport(bool isServer = false) : INetworkTransport(isServer) {}

  bool Start(int port) override {
    std::lock_guard lock(lock_);
    started.push_back(port);
    return true;
  }
  bool Connect(std::string_view address, int port) override {
    std::lock_guard lock(lock_);
    connects.push_back(std::string(address) + ":" + std::to_string(port));
    // The attempt is recorded whatever the result, so a test can set this to false and still see
    // the address tried.
    return connectResult;
  }
  bool Receive(peernet::TransportEventData& eventData) override {
    std::lock_guard lock(lock_);
    // Cleared first, so a caller that reuses its event object finds nothing stale in it when the
    // queue is empty.
    eventData = {};
    if (events.empty()) return false;
    eventData = std::move(events.front());
    events.pop_front();
    return true;
  }
  void Destroy() override {
    std::lock_guard lock(lock_);
    destroyed = true;
  }
  bool Send(std::int64_t connectionId, std::span<const std::uint8_t> data) override {
    std::lock_guard lock(lock_);
    // The span only borrows the caller's buffer, so the bytes are copied to stay valid after the
    // call.
    sent.push_back({connectionId, std::vector<std::uint8_t>(data.begin(), data.end())});
    return true;
  }
  bool Disconnect(std::int64_t connectionId, peernet::EDisconnectReason reason) override {
    std::lock_guard lock(lock_);
    disconnects.push_back({connectionId, reason});
    return true;
  }

  void Queue(peernet::ENetworkEvent type, std::int64_t id, std::vector<std::uint8_t> data = {},
             peernet::EDisconnectInfo info = {}) {
    std::lock_guard lock(lock_);
    peernet::TransportEventData e;
    e.type = type;
    e.connectionId = id;
    e.data = std::move(data);
    e.disconnectInfo = info;
    events.push_back(std::move(e));
  }

  template <class Fn>
  auto With(Fn&& fn) {
    // `fn` must not call Queue or another locking method, because std::mutex cannot be taken twice
    // by one thread.
    std::lock_guard lock(lock_);
    return fn(*this);
  }

  struct Sent {
    std::int64_t id;
    std::vector<std::uint8_t> data;
  };
  struct Dropped {
    std::int64_t id;
    peernet::EDisconnectReason reason;
  };

  bool connectResult = true;
  bool destroyed = false;
  std::vector<int> started;
  std::vector<std::string> connects;
  std::deque<peernet::TransportEventData> events;
  std::vector<Sent> sent;
  std::vector<Dropped> disconnects;

 private:
  std::mutex lock_;
};

}  // namespace peernet_test

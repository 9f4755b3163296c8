#pragma once
// Traffic counters. NetStatistics belongs to one session and counts the packets and bytes it received
// and sent, split by packet property; ClientNetStatistics sums the sessions of one client across its
// reconnects, with connect and disconnect counts and the time spent disconnected.
//
// A session's counters are bumped from the receive, send, heartbeat and ping threads at once, so each
// is an atomic; ClientNetStatistics lives on the main thread only. A byte count is the whole packet as
// handed to or taken from the transport (5-byte header plus contents, no frame length).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peernet {

struct NetStatistics {
  // Local date-times as ticks; 0 is the zero date.
  std::atomic<std::int64_t> ConnectTime{0};
  std::atomic<std::int64_t> DisconnectTime{0};

  std::atomic<std::int64_t> ReceiveAllPackets{0};
  std::atomic<std::int64_t> ReceiveHeatBeatPackets{0};  // property 2, the server's heartbeat answer
  std::atomic<std::int64_t> ReceivePingPackets{0};      // property 4, pong
  std::atomic<std::int64_t> ReceiveDataPackets{0};      // property 0
  std::atomic<std::int64_t> ReceiveAllBytes{0};
  std::atomic<std::int64_t> ReceiveDataBytes{0};
  std::atomic<std::int64_t> ReceivePingBytes{0};
  std::atomic<std::int64_t> ReceiveHeatBeatBytes{0};

  std::atomic<std::int64_t> SendAllPackets{0};
  std::atomic<std::int64_t> SendPingPackets{0};      // property 3, ping
  std::atomic<std::int64_t> SendHeatBeatPackets{0};  // property 1, the client's heartbeat ask
  std::atomic<std::int64_t> SendDataPackets{0};      // property 0
  std::atomic<std::int64_t> SendAllBytes{0};
  std::atomic<std::int64_t> SendHeatBeatBytes{0};
  std::atomic<std::int64_t> SendPingBytes{0};
  std::atomic<std::int64_t> SendDataBytes{0};

  // Counts one packet of `property` and `bytes`, routed from the client's point of view.
  void CountReceive(std::uint8_t property, std::int64_t bytes);
  void CountSend(std::uint8_t property, std::int64_t bytes);

  // Ten lines: the two times as "yyyy-MM-dd HH:mm:ss", then the all and data counters of each direction.
  std::string ToString() const;
};

class ClientNetStatistics {
 public:
  int ConnectTimes = 0;
  int DisconnectTimes = 0;
  std::int64_t AllNoConnnectTime = 0;  // ticks

  // `now` is local ticks; the forms without it read the stack's clock.
  void MarkConnected(std::int64_t now);
  void MarkConnected();
  void MarkDisconnect(std::int64_t now);
  void MarkDisconnect();

  // Adds a session's counters to the detail list; a session already listed stays listed once.
  void AddDetail(const std::shared_ptr<NetStatistics>& statistics);
  const std::vector<std::shared_ptr<NetStatistics>>& Details() const { return details_; }

  std::int64_t GetReceiveDataPackets() const;
  std::int64_t GetSendDataPackets() const;
  std::int64_t GetReceiveHeatBeatPackets() const;
  std::int64_t GetSendHeatBeatPackets() const;

  // Seven lines, ending with "AllNoConnnectTime(s):" and the whole seconds.
  std::string ToString() const;

 private:
  std::vector<std::shared_ptr<NetStatistics>> details_;
  std::int64_t lastConnectTime_ = -1;
  std::int64_t lastDisconnectTime_ = -1;
};

}  // namespace peernet

/*
 * Counts one session's packets and bytes, and adds up sessions for a client on request. The client
 * side holds shared pointers to the session counters instead of running totals, so its getters
 * follow live traffic and still include sessions that have ended. Disconnected time grows only
 * when a connect follows a disconnect.
 */
#include "peernet/net_statistics.h"

#include <algorithm>

#include "peernet/net_clock.h"
#include "peernet/net_property.h"

namespace peernet {

// Raises the totals for each packet, then the pair for its property. Relaxed order is enough
// because no counter guards other data, but a reader may see the packet count before the matching
// bytes. For example, property 2 with 5 bytes adds 1 and 5 to both the totals and the heartbeat
// pair.
void NetStatistics::CountReceive(std::uint8_t property, std::int64_t bytes) {
  ReceiveAllPackets.fetch_add(1, std::memory_order_relaxed);
  ReceiveAllBytes.fetch_add(bytes, std::memory_order_relaxed);
  switch (static_cast<NetProperty>(property)) {
    case NetProperty::Data:
      ReceiveDataPackets.fetch_add(1, std::memory_order_relaxed);
      ReceiveDataBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    case NetProperty::HeartBeatServerSend:
      ReceiveHeatBeatPackets.fetch_add(1, std::memory_order_relaxed);
      ReceiveHeatBeatBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    case NetProperty::Pong:
      ReceivePingPackets.fetch_add(1, std::memory_order_relaxed);
      ReceivePingBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    // Other values, such as a client's heartbeat ask (1) or ping (3) arriving at a server, count
    // in the totals alone.
    default:
      break;
  }
}

// Mirrors CountReceive with the opposite halves of each exchange: asks and pings are counted here,
// answers and pongs there.
void NetStatistics::CountSend(std::uint8_t property, std::int64_t bytes) {
  SendAllPackets.fetch_add(1, std::memory_order_relaxed);
  SendAllBytes.fetch_add(bytes, std::memory_order_relaxed);
  switch (static_cast<NetProperty>(property)) {
    case NetProperty::Data:
      SendDataPackets.fetch_add(1, std::memory_order_relaxed);
      SendDataBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    case NetProperty::HeartBeatClinetSend:
      SendHeatBeatPackets.fetch_add(1, std::memory_order_relaxed);
      SendHeatBeatBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    case NetProperty::Ping:
      SendPingPackets.fetch_add(1, std::memory_order_relaxed);
      SendPingBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

// Each counter is loaded on its own, so lines printed during traffic may come from slightly
// different moments.
std::string NetStatistics::ToString() const {
  std::string s;
  s += "ConnectTime:" + NetClock::FormatLocal(ConnectTime.load());
  s += "\nDisconnectTime:" + NetClock::FormatLocal(DisconnectTime.load());
  s += "\nReceiveAllPackets:" + std::to_string(ReceiveAllPackets.load());
  s += "\nReceiveDataPackets:" + std::to_string(ReceiveDataPackets.load());
  s += "\nReceiveAllBytes:" + std::to_string(ReceiveAllBytes.load());
  s += "\nReceiveDataBytes:" + std::to_string(ReceiveDataBytes.load());
  s += "\nSendAllPackets:" + std::to_string(SendAllPackets.load());
  s += "\nSendDataPackets:" + std::to_string(SendDataPackets.load());
  s += "\nSendAllBytes:" + std::to_string(SendAllBytes.load());
  s += "\nSendDataBytes:" + std::to_string(SendDataBytes.load());
  return s;
}

void ClientNetStatistics::MarkConnected(std::int64_t now) {
  lastConnectTime_ = now;
  // The value -1 means no disconnect yet, so the first connect adds nothing. A disconnect at 100
  // and a connect at 160 add 60 ticks.
  if (lastDisconnectTime_ != -1) AllNoConnnectTime += now - lastDisconnectTime_;
  ++ConnectTimes;
}

void ClientNetStatistics::MarkConnected() { MarkConnected(NetClock::LocalNowTicks()); }

void ClientNetStatistics::MarkDisconnect(std::int64_t now) {
  lastDisconnectTime_ = now;
  ++DisconnectTimes;
}

void ClientNetStatistics::MarkDisconnect() { MarkDisconnect(NetClock::LocalNowTicks()); }

void ClientNetStatistics::AddDetail(const std::shared_ptr<NetStatistics>& statistics) {
  if (!statistics) return;
  // Compares pointers, not counts: listing one session twice would double its share in every sum.
  if (std::find(details_.begin(), details_.end(), statistics) == details_.end()) details_.push_back(statistics);
}

namespace {
// Takes a pointer to member so that one loop serves every counter; an empty list gives 0.
template <class Member>
std::int64_t Sum(const std::vector<std::shared_ptr<NetStatistics>>& details, Member member) {
  std::int64_t total = 0;
  for (const auto& d : details) total += ((*d).*member).load(std::memory_order_relaxed);
  return total;
}
}  // namespace

std::int64_t ClientNetStatistics::GetReceiveDataPackets() const { return Sum(details_, &NetStatistics::ReceiveDataPackets); }
std::int64_t ClientNetStatistics::GetSendDataPackets() const { return Sum(details_, &NetStatistics::SendDataPackets); }
std::int64_t ClientNetStatistics::GetReceiveHeatBeatPackets() const {
  return Sum(details_, &NetStatistics::ReceiveHeatBeatPackets);
}
std::int64_t ClientNetStatistics::GetSendHeatBeatPackets() const {
  return Sum(details_, &NetStatistics::SendHeatBeatPackets);
}

std::string ClientNetStatistics::ToString() const {
  std::string s;
  s += "ConnectTimes:" + std::to_string(ConnectTimes);
  s += "\nDisconnectTimes:" + std::to_string(DisconnectTimes);
  s += "\nReceiveDataPackets:" + std::to_string(GetReceiveDataPackets());
  s += "\nSendDataPackets:" + std::to_string(GetSendDataPackets());
  s += "\nReceiveHeatBeatPackets:" + std::to_string(GetReceiveHeatBeatPackets());
  s += "\nSendHeatBeatPackets:" + std::to_string(GetSendHeatBeatPackets());
  // Integer division drops the part second, so 1.9 seconds prints as 1. A disconnection still
  // going on is not included until the next MarkConnected.
  s += "\nAllNoConnnectTime(s):" + std::to_string(AllNoConnnectTime / NetClock::kTicksPerSecond);
  return s;
}

}  // namespace peernet

#pragma once
// NetStatistics: the message counters of the plug-in client's statistics plug-in (a plain record; the peer
// stack has a record of the same name of its own). Only PacketsSent and PacketsReceived are counted by any
// plug-in.

#include <cstdint>
#include <string>

namespace online {

struct NetStatistics {
  std::uint64_t PacketsSent = 0;
  std::uint64_t PacketsReceived = 0;
  std::uint64_t BytesSent = 0;
  std::uint64_t BytesReceived = 0;
  std::uint64_t PacketLoss = 0;
  std::uint64_t SequencedPacketLoss = 0;  // not counted, and kept by Reset

  std::uint64_t PacketLossPercent() const { return PacketsSent == 0 ? 0 : PacketLoss * 100 / PacketsSent; }
  void Reset() { PacketsSent = PacketsReceived = BytesSent = BytesReceived = PacketLoss = 0; }
  std::string ToString() const {
    return "BytesReceived: " + std::to_string(BytesReceived) + "\nPacketsReceived: " + std::to_string(PacketsReceived) +
           "\nBytesSent: " + std::to_string(BytesSent) + "\nPacketsSent: " + std::to_string(PacketsSent) +
           "\nPacketLoss: " + std::to_string(PacketLoss) + "\nPacketLossPercent: " +
           std::to_string(PacketLossPercent()) + "\n";
  }
};

}  // namespace online

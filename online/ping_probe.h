#pragma once
// One round trip to a host, measured the best way the system allows: an ICMP echo over an unprivileged
// ICMP socket where net.ipv4.ping_group_range admits the process, else over a raw socket (with the
// capability), else the time a TCP connection to `tcpPort` takes to be answered (accepted or refused: both
// are the host's reply). The figure says which way it was measured.
//
// The call blocks its thread for at most `timeout` and returns at once when `stop` is requested; run it off
// the main thread. Loopback and address literals only: names are resolved by the caller.

#include <boost/describe/enum.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace online {

enum class PingMethod : std::int32_t { None = 0, Icmp = 1, RawIcmp = 2, TcpConnect = 3 };
BOOST_DESCRIBE_ENUM(PingMethod, None, Icmp, RawIcmp, TcpConnect)

struct PingFigure {
  std::int64_t milliseconds = -1;
  PingMethod method = PingMethod::None;
};

// None when nothing answered in time, the address is no literal, or no way of measuring is open.
std::optional<PingFigure> ProbeRoundTrip(const std::string& address, int tcpPort, std::chrono::milliseconds timeout,
                                         std::stop_token stop = {});

}  // namespace online

#pragma once
// One round trip to a host, waited for: the platform's host ping (an ICMP echo over an unprivileged ICMP
// socket, else a raw socket, else a TCP connect time to `tcpPort`), for the plug-in client's ping thread.
// The figure says which way it was measured.
//
// The call blocks its thread for at most `timeout` and returns soon after `stop` is requested; run it off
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

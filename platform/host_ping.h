#pragma once
// Host ping: one round trip to an address, measured without blocking, by the first way the system allows:
//  1. an ICMP echo on an unprivileged ICMP socket (allowed when the process's group is inside
//     net.ipv4.ping_group_range),
//  2. an ICMP echo on a raw socket (needs CAP_NET_RAW),
//  3. the time a TCP connection to a configured port takes to be accepted or refused (either proves the host
//     answered).
// The method is reported with the time, since a TCP figure is not an ICMP figure.
//
// A probe is moved on by IsDone, which reads its socket without waiting; the caller applies its own time-out
// by dropping the probe. Any thread, one probe per thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PingMethod { None = 0, IcmpDatagram = 1, IcmpRaw = 2, TcpConnect = 3 };

std::string_view PingMethodName(PingMethod method);

class PingProbe {
 public:
  virtual ~PingProbe() = default;
  // True once the echo came back or the probe failed; reads the socket.
  virtual bool IsDone() = 0;
  // The round trip in milliseconds; -1 while running and after a failure.
  virtual int TimeMs() const = 0;
  virtual PingMethod Method() const = 0;
};

struct PingOptions {
  int tcpPort = 443;                 // the port the TCP method connects to
  std::optional<PingMethod> method;  // a fixed method (tests, or a deployment that wants one); else the first allowed
};

// Starts one echo to an IPv4 or IPv6 address literal. Never null: a probe that could not start is done at once
// with time -1 and method None.
std::unique_ptr<PingProbe> StartPing(const std::string& address, const PingOptions& options = {});

}  // namespace platform

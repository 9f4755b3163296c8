#include "online/ping_probe.h"

#include <thread>

#include "platform/host_ping.h"

namespace online {

namespace {

PingMethod FromPlatform(platform::PingMethod method) {
  switch (method) {
    case platform::PingMethod::IcmpDatagram: return PingMethod::Icmp;
    case platform::PingMethod::IcmpRaw: return PingMethod::RawIcmp;
    case platform::PingMethod::TcpConnect: return PingMethod::TcpConnect;
    case platform::PingMethod::None: break;
  }
  return PingMethod::None;
}

// How often the wait looks at the probe: the figure is the probe's own clock, so this only bounds how late an
// answer is noticed, not what it reads.
constexpr auto kPoll = std::chrono::microseconds(200);

}  // namespace

std::optional<PingFigure> ProbeRoundTrip(const std::string& address, int tcpPort, std::chrono::milliseconds timeout,
                                         std::stop_token stop) {
  platform::PingOptions options;
  options.tcpPort = tcpPort;
  auto probe = platform::StartPing(address, options);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!probe->IsDone()) {
    if (stop.stop_requested() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
  if (probe->TimeMs() < 0) return std::nullopt;
  return PingFigure{probe->TimeMs(), FromPlatform(probe->Method())};
}

}  // namespace online

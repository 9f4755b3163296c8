#include "online/ping_probe.h"

#include <fcntl.h>
#include <netinet/icmp6.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "online/socket_io.h"

namespace online {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSlice = std::chrono::milliseconds(50);  // how often a wait looks at the stop request

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// Waits for `events` on fd until the deadline or a stop request; false when neither came in time.
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
  return false;
}

std::int64_t Since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::optional<PingFigure> Echo(int fd, bool raw, const socket_io::Address& to, std::chrono::milliseconds timeout,
                               const std::stop_token& stop) {
  static std::atomic<std::uint16_t> s_sequence{1};
  const bool v6 = to.family == AF_INET6;
  const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
  const std::uint16_t seq = s_sequence++;
  std::uint8_t packet[24] = {};
  packet[0] = static_cast<std::uint8_t>(v6 ? int{ICMP6_ECHO_REQUEST} : int{ICMP_ECHO});
  packet[4] = static_cast<std::uint8_t>(id >> 8);
  packet[5] = static_cast<std::uint8_t>(id);
  packet[6] = static_cast<std::uint8_t>(seq >> 8);
  packet[7] = static_cast<std::uint8_t>(seq);
  std::memcpy(packet + 8, "planet-ping-echo", 16);
  if (!v6) {  // ICMPv6 checksums are the kernel's work (they cover the addresses)
    const std::uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);
  }
  const auto start = Clock::now();
  if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to.storage), to.length) < 0)
    return std::nullopt;
  const auto deadline = start + timeout;
  std::uint8_t reply[1500];
  while (WaitFor(fd, POLLIN, deadline, stop)) {
    const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
    if (n <= 0) continue;
    std::size_t at = 0;
    if (raw && !v6) at = static_cast<std::size_t>(reply[0] & 0x0F) * 4;  // a raw IPv4 socket sees the IP header
    if (static_cast<std::size_t>(n) < at + 8) continue;
    const std::uint8_t* icmp = reply + at;
    const int replyType = v6 ? int{ICMP6_ECHO_REPLY} : int{ICMP_ECHOREPLY};
    const bool isReply = icmp[0] == replyType;
    const bool ours = (icmp[6] << 8 | icmp[7]) == seq && (!raw || (icmp[4] << 8 | icmp[5]) == id);
    if (isReply && ours) return PingFigure{Since(start), raw ? PingMethod::RawIcmp : PingMethod::Icmp};
  }
  return std::nullopt;
}

std::optional<PingFigure> TcpConnectTime(socket_io::Address to, std::chrono::milliseconds timeout,
                                         const std::stop_token& stop) {
  Fd fd(::socket(to.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return std::nullopt;
  const auto start = Clock::now();
  int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to.storage), to.length);
  if (rc != 0 && errno != EINPROGRESS) {
    if (errno == ECONNREFUSED) return PingFigure{Since(start), PingMethod::TcpConnect};
    return std::nullopt;
  }
  if (rc != 0 && !WaitFor(fd.get(), POLLOUT, start + timeout, stop)) return std::nullopt;
  int error = 0;
  socklen_t len = sizeof error;
  ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len);
  if (error == 0 || error == ECONNREFUSED) return PingFigure{Since(start), PingMethod::TcpConnect};
  return std::nullopt;
}

}  // namespace

std::optional<PingFigure> ProbeRoundTrip(const std::string& address, int tcpPort, std::chrono::milliseconds timeout,
                                         std::stop_token stop) {
  const auto to = socket_io::ParseLiteral(address, 0);
  if (!to) return std::nullopt;
  const int protocol = to->family == AF_INET6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
  for (const bool raw : {false, true}) {
    Fd fd(::socket(to->family, (raw ? SOCK_RAW : SOCK_DGRAM) | SOCK_CLOEXEC, protocol));
    if (fd.get() >= 0) return Echo(fd.get(), raw, *to, timeout, stop);
  }
  if (tcpPort <= 0) return std::nullopt;
  auto tcp = socket_io::ParseLiteral(address, tcpPort);
  return TcpConnectTime(*tcp, timeout, stop);
}

}  // namespace online

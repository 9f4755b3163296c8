/*
 * Measures a round trip to an address literal without waiting on the network. StartPing parses the
 * address and tries the ICMP and TCP methods in turn until one starts; the probe it returns owns
 * its socket and closes it when dropped. IsDone makes the progress and records the time, while
 * TimeMs and Method merely read. The clock stops when IsDone notices the answer, so a caller that
 * polls rarely sees longer times.
 */
#include "platform/host_ping.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace platform {

// There is no default label, so the compiler can warn when an enumerator is added without a name.
// A value outside the enum also yields "None".
std::string_view PingMethodName(PingMethod method) {
  switch (method) {
    case PingMethod::IcmpDatagram: return "IcmpDatagram";
    case PingMethod::IcmpRaw: return "IcmpRaw";
    case PingMethod::TcpConnect: return "TcpConnect";
    case PingMethod::None: break;
  }
  return "None";
}

namespace {

using Clock = std::chrono::steady_clock;

// A socket address from a literal; false when the text is not one.
bool ParseAddress(const std::string& text, sockaddr_storage& out, socklen_t& length, bool& ipv6) {
  std::memset(&out, 0, sizeof out);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
  // inet_pton accepts numeric literals and does no name lookup, so a host name is refused here
  // instead of blocking on DNS.
  if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof(sockaddr_in);
    ipv6 = false;
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
  if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof(sockaddr_in6);
    ipv6 = true;
    return true;
  }
  return false;
}

// Owns one descriptor and closes it on destruction; a negative value means there is nothing to
// close. Copying is deleted because two owners would close the same number twice, perhaps hitting
// a socket opened in between.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Done from the start, so a caller's polling loop ends at its first check and reads -1 without a
// special case.
class FailedProbe final : public PingProbe {
 public:
  bool IsDone() override { return true; }
  int TimeMs() const override { return -1; }
  PingMethod Method() const override { return PingMethod::None; }
};

int ElapsedMs(Clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The Internet checksum: adds big-endian 16-bit words, folds the carries back into the low 16 bits
// and inverts the result. An odd last byte counts as the high half of a word. The bytes 08 00 00
// 01 sum to 0x0801 and give 0xF7FE; a sum of 0x1FFFE folds to 0xFFFF. The packet's own checksum
// field must still be zero when this runs.
std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2 != 0) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// Shared by the probes of all threads, so echoes running side by side carry different sequence
// numbers. It wraps to 0 after 65535.
std::atomic<std::uint16_t> g_sequence{1};

// An ICMP echo on a datagram or raw socket, IPv4 or IPv6.
class IcmpProbe final : public PingProbe {
 public:
  IcmpProbe(int fd, PingMethod method, bool ipv6, std::uint16_t id) : fd_(fd), method_(method), ipv6_(ipv6), id_(id) {}

  // False when the packet could not be sent whole, which lets StartPing go on to the next method.
  bool Send(const sockaddr_storage& to, socklen_t length) {
    seq_ = g_sequence.fetch_add(1);
    // Eight header bytes and eight of payload. The code byte and the checksum bytes stay zero from
    // the initialisation, which the checksum below relies on. Identifier and sequence go in
    // big-endian: sequence 0x0102 becomes the bytes 1 and 2.
    std::array<std::uint8_t, 16> packet{};
    packet[0] = ipv6_ ? 128 : 8;  // echo request
    packet[4] = static_cast<std::uint8_t>(id_ >> 8);
    packet[5] = static_cast<std::uint8_t>(id_);
    packet[6] = static_cast<std::uint8_t>(seq_ >> 8);
    packet[7] = static_cast<std::uint8_t>(seq_);
    std::memcpy(packet.data() + 8, "planetpg", 8);
    if (!ipv6_) {  // the kernel fills the ICMPv6 checksum itself
      std::uint16_t sum = Checksum(packet.data(), packet.size());
      packet[2] = static_cast<std::uint8_t>(sum >> 8);
      packet[3] = static_cast<std::uint8_t>(sum);
    }
    // Taken before sendto, so the time spent sending counts towards the round trip.
    sent_ = Clock::now();
    return ::sendto(fd_.get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), length) ==
           static_cast<ssize_t>(packet.size());
  }

  bool IsDone() override {
    if (done_) return true;
    std::array<std::uint8_t, 1500> buffer{};
    // Reads on past packets that are not ours, since the reply may be queued behind them. The loop
    // ends with our reply, an empty queue (not done yet) or a socket error (done, with the time
    // still -1).
    for (;;) {
      ssize_t n = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) done_ = true;  // a socket error ends the probe unanswered
        return done_;
      }
      if (IsOurReply(buffer.data(), static_cast<std::size_t>(n))) {
        time_ = ElapsedMs(sent_);
        done_ = true;
        return true;
      }
    }
  }
  int TimeMs() const override { return time_; }
  PingMethod Method() const override { return method_; }

 private:
  bool IsOurReply(const std::uint8_t* data, std::size_t size) const {
    // A raw IPv4 socket hands over the IP header too; datagram and ICMPv6 sockets do not.
    if (method_ == PingMethod::IcmpRaw && !ipv6_) {
      if (size < 20) return false;
      // The low four bits give the header length in 32-bit words: 0x45 means 5 * 4 = 20 bytes, so
      // a 36-byte packet leaves the 16 bytes of our echo. The length is checked before the pointer
      // moves, as options can make the header longer.
      std::size_t header = static_cast<std::size_t>(data[0] & 0x0f) * 4;
      if (header < 20 || size < header) return false;
      data += header;
      size -= header;
    }
    if (size < 8) return false;
    // Type 0 is the IPv4 reply and 129 the IPv6 one. Other messages, such as echo requests (8 and
    // 128) seen on a raw socket, are passed over.
    if (data[0] != (ipv6_ ? 129 : 0)) return false;  // echo reply
    std::uint16_t seq = static_cast<std::uint16_t>(data[6] << 8 | data[7]);
    if (seq != seq_) return false;
    // The kernel owns the identifier of a datagram socket; a raw socket sees every echo reply, so match ours.
    if (method_ == PingMethod::IcmpRaw) {
      std::uint16_t id = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
      if (id != id_) return false;
    }
    return true;
  }

  Fd fd_;
  PingMethod method_;
  bool ipv6_;
  std::uint16_t id_;
  std::uint16_t seq_ = 0;
  Clock::time_point sent_{};
  bool done_ = false;
  int time_ = -1;
};

class TcpProbe final : public PingProbe {
 public:
  explicit TcpProbe(int fd) : fd_(fd), started_(Clock::now()) {}

  // True when the probe is under way or already finished, false when the connection could not be
  // started, which makes StartTcp give up.
  bool Connect(const sockaddr_storage& to, socklen_t length) {
    started_ = Clock::now();
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&to), length) == 0) {
      Finish(0);
      return true;
    }
    // The usual result on a non-blocking socket: the handshake goes on in the kernel and IsDone
    // picks up its outcome.
    if (errno == EINPROGRESS) return true;
    if (errno == ECONNREFUSED) {
      Finish(ECONNREFUSED);
      return true;
    }
    return false;
  }

  bool IsDone() override {
    if (done_) return true;
    // A zero time-out makes poll return at once. The socket turns ready when the connection
    // succeeds and also when it fails, so SO_ERROR has to tell the two apart.
    pollfd p{fd_.get(), POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &len);
    Finish(error);
    return true;
  }
  int TimeMs() const override { return time_; }
  PingMethod Method() const override { return PingMethod::TcpConnect; }

 private:
  void Finish(int error) {
    done_ = true;
    // Accepted or refused, the host answered; anything else (unreachable, reset by a middlebox) is no answer.
    if (error == 0 || error == ECONNREFUSED) time_ = ElapsedMs(started_);
  }

  Fd fd_;
  Clock::time_point started_;
  bool done_ = false;
  int time_ = -1;
};

std::unique_ptr<PingProbe> StartIcmp(PingMethod method, const sockaddr_storage& to, socklen_t length, bool ipv6) {
  // Non-blocking, so that sending never waits; close-on-exec, so that a child program does not
  // inherit the socket.
  int type = static_cast<int>(method == PingMethod::IcmpRaw ? SOCK_RAW : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
  int protocol = ipv6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
  int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, type, protocol);
  if (fd < 0) return nullptr;  // not allowed here (EACCES, EPERM) or not supported
  // Process id and sequence counter are mixed so that probes of different processes are unlikely
  // to share an identifier. The cast keeps the low 16 bits: pid 70000 (0x11170) with counter 5
  // gives 0x1175.
  auto id = static_cast<std::uint16_t>(::getpid() ^ g_sequence.load());
  auto probe = std::make_unique<IcmpProbe>(fd, method, ipv6, id);
  // The probe already owns the descriptor, so returning null here closes it.
  if (!probe->Send(to, length)) return nullptr;
  return probe;
}

// The address is taken by value because the port is written into it. An out-of-range port yields
// null, which StartPing turns into a failed probe.
std::unique_ptr<PingProbe> StartTcp(sockaddr_storage to, socklen_t length, bool ipv6, int port) {
  if (port <= 0 || port > 65535) return nullptr;
  if (ipv6) {
    reinterpret_cast<sockaddr_in6*>(&to)->sin6_port = htons(static_cast<std::uint16_t>(port));
  } else {
    reinterpret_cast<sockaddr_in*>(&to)->sin_port = htons(static_cast<std::uint16_t>(port));
  }
  int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  auto probe = std::make_unique<TcpProbe>(fd);
  if (!probe->Connect(to, length)) return nullptr;
  return probe;
}

}  // namespace

std::unique_ptr<PingProbe> StartPing(const std::string& address, const PingOptions& options) {
  sockaddr_storage to{};
  socklen_t length = 0;
  bool ipv6 = false;
  if (!ParseAddress(address, to, length, ipv6)) return std::make_unique<FailedProbe>();
  // Without a fixed method each one is wanted. With one, the others are not tried, even if it
  // cannot start. Falling back covers failed starts alone: an echo that was sent but stays
  // unanswered does not move on to TCP.
  auto wanted = [&](PingMethod m) { return !options.method || *options.method == m; };
  std::unique_ptr<PingProbe> probe;
  if (wanted(PingMethod::IcmpDatagram)) probe = StartIcmp(PingMethod::IcmpDatagram, to, length, ipv6);
  if (!probe && wanted(PingMethod::IcmpRaw)) probe = StartIcmp(PingMethod::IcmpRaw, to, length, ipv6);
  if (!probe && wanted(PingMethod::TcpConnect)) probe = StartTcp(to, length, ipv6, options.tcpPort);
  if (!probe) probe = std::make_unique<FailedProbe>();
  return probe;
}

}  // namespace platform

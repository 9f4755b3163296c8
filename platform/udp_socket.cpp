/*
 * Wraps one IPv4 datagram socket for use from several threads and describes the local interfaces
 * and host. The descriptor is the only state the socket's methods share, and each reads or
 * replaces it under one mutex, with -1 meaning closed. Opening publishes a descriptor only once it
 * is bound; receiving waits without the mutex and then checks that the descriptor is still the
 * same. The interface listing takes addresses from the system and link kinds from sysfs,
 * independently of any socket.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <cstring>

#include "engine/base/log.h"

namespace platform {

bool UdpSocket::Open(std::string_view address, int port) {
  // Any earlier socket is given up first, so a failed Open leaves the object closed rather than on
  // its old binding.
  Close();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const std::string text(address);
  if (text.empty()) a.sin_addr.s_addr = htonl(INADDR_ANY);
  else if (::inet_pton(AF_INET, text.c_str(), &a.sin_addr) != 1) {
    engine::Debug::LogError("UDP: bad address " + text);
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Both options go on before bind: address reuse is consulted by bind itself, and without
  // SO_BROADCAST a send to a broadcast address is refused.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    engine::Debug::LogError("UDP bind " + text + ":" + std::to_string(port) + " failed: " + std::strerror(errno));
    ::close(fd);
    return false;
  }
  std::lock_guard lock(fd_lock_);
  fd_ = fd;
  return true;
}

bool UdpSocket::IsOpen() const {
  std::lock_guard lock(fd_lock_);
  return fd_ >= 0;
}

int UdpSocket::LocalPort() const {
  std::lock_guard lock(fd_lock_);
  if (fd_ < 0) return 0;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Asks the system rather than remembering Open's argument, so a socket opened with port 0
  // reports the port it was really given.
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

bool UdpSocket::SendTo(std::string_view address, int port, std::span<const std::uint8_t> data) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const std::string text(address);
  // Only numeric IPv4 text passes; a host name or an empty string returns false without a lookup.
  if (::inet_pton(AF_INET, text.c_str(), &a.sin_addr) != 1) return false;
  std::lock_guard lock(fd_lock_);
  if (fd_ < 0) return false;
  // An empty payload still goes out as a datagram and counts as success, since 0 equals 0; an
  // error gives -1, which matches no size.
  return ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
         static_cast<ssize_t>(data.size());
}

std::optional<UdpDatagram> UdpSocket::Receive(int timeoutMs) {
  int fd;
  {
    std::lock_guard lock(fd_lock_);
    fd = fd_;
  }
  if (fd < 0) return std::nullopt;
  pollfd p{fd, POLLIN, 0};
  // Polls without the lock, so SendTo and Close on other threads need not wait out the time-out.
  if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  std::lock_guard lock(fd_lock_);
  if (fd_ != fd) return std::nullopt;  // closed meanwhile
  std::vector<std::uint8_t> buffer(65536);
  sockaddr_in from{};
  socklen_t len = sizeof from;
  // Readiness can be gone by now, for instance if another reader took the datagram; MSG_DONTWAIT
  // keeps this from blocking while the lock is held.
  const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  char host[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
  return UdpDatagram{host, ntohs(from.sin_port), std::move(buffer)};
}

void UdpSocket::Close() {
  std::lock_guard lock(fd_lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

InterfaceType ClassifyInterface(int linkType, bool wireless) {
  switch (linkType) {
    // Wi-Fi interfaces commonly report the Ethernet link type too, so `wireless` decides between
    // them.
    case ARPHRD_ETHER: return wireless ? InterfaceType::Wireless80211 : InterfaceType::Ethernet;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_RADIOTAP: return InterfaceType::Wireless80211;
    case ARPHRD_LOOPBACK: return InterfaceType::Loopback;
    case ARPHRD_PPP: return InterfaceType::Ppp;
    case ARPHRD_NONE:  // tun devices
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE: return InterfaceType::Tunnel;
    default: return InterfaceType::Unknown;
  }
}

namespace {

// The kind of the interface `name` from what the kernel shows of it under /sys/class/net.
InterfaceType InterfaceTypeOf(const char* name) {
  const std::filesystem::path dir = std::filesystem::path("/sys/class/net") / name;
  std::ifstream in(dir / "type");
  int linkType = -1;
  if (!(in >> linkType)) return InterfaceType::Unknown;
  // With an error code, a failed lookup counts as not wireless instead of throwing.
  std::error_code ec;
  const bool wireless =
      std::filesystem::exists(dir / "wireless", ec) || std::filesystem::exists(dir / "phy80211", ec);
  return ClassifyInterface(linkType, wireless);
}

}  // namespace

std::vector<InterfaceAddress> LocalIPv4Addresses() {
  std::vector<InterfaceAddress> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An entry may carry no address at all, so the null test must precede the family test.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char addr[INET_ADDRSTRLEN] = {};
    char mask[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, addr, sizeof addr);
    if (i->ifa_netmask)
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr, mask, sizeof mask);
    out.push_back({addr, mask, InterfaceTypeOf(i->ifa_name)});
  }
  ::freeifaddrs(list);
  return out;
}

std::string HostName() {
  // The last byte is never offered to gethostname, so the name stays terminated even if it is cut.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string MachineModel() {
  utsname u{};
  if (::uname(&u) != 0) return {};
  return std::string(u.sysname) + " " + u.machine;
}

}  // namespace platform

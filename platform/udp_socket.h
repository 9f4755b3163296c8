#pragma once
// A UDP socket for LAN discovery: bound to one local IPv4 address (or every address), broadcast
// allowed, with a polling receive so that a reader thread can stop within one poll interval.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UdpDatagram {
  std::string address;  // the sender's numeric address
  int port = 0;
  std::vector<std::uint8_t> data;
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket() { Close(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds to `address` ("" is every local IPv4 address) and `port` (0: one the system chooses), with
  // broadcast allowed. False (logged) on a socket error.
  bool Open(std::string_view address, int port);
  bool IsOpen() const;
  int LocalPort() const;
  bool SendTo(std::string_view address, int port, std::span<const std::uint8_t> data);
  // The next datagram, waiting at most `timeoutMs`; none on time-out, error or a closed socket.
  // Datagrams longer than 64 KiB are cut to that size.
  std::optional<UdpDatagram> Receive(int timeoutMs);
  void Close();

 private:
  mutable std::mutex fd_lock_;  // guards fd_ against Close while another thread uses it
  int fd_ = -1;
};

// What kind of link an interface is.
enum class InterfaceType : std::uint8_t { Unknown, Ethernet, Wireless80211, Loopback, Tunnel, Ppp };

// The kind of an interface from its link-layer type (the ARPHRD_* number the kernel reports) and
// whether it is a wireless device.
InterfaceType ClassifyInterface(int linkType, bool wireless);

// One IPv4 address of a local interface.
struct InterfaceAddress {
  std::string address;
  std::string netmask;
  InterfaceType type = InterfaceType::Unknown;
};

// Every IPv4 unicast address of every interface that is up and not a loopback, in the system's order.
std::vector<InterfaceAddress> LocalIPv4Addresses();

// The host's name and its machine type (uname), for a device description.
std::string HostName();
std::string MachineModel();

}  // namespace platform

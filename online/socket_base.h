#pragma once
// The transports of the game-server client: they move raw bytes to and from the server, hand each received
// chunk to the codec through the byte callback and report connection states through the state callback.
//
//   SocketBase     the abstract transport
//   SocketService  plain sockets (TCP stream or UDP datagram), one I/O thread per connection
//   KCPService     the KCP ARQ protocol over a connected UDP socket, driven by the per-frame Update
//
// Addresses: SetIPAddress takes one address literal (IPv4 or IPv6); SetAddresses takes every address a
// host name resolved to, and a connect tries them in order until one answers.

#include <boost/describe/class.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "online/network_types.h"

namespace online {

enum class ProtocolType : std::int32_t { Unknown = 0, Tcp = 6, Udp = 17 };

class SocketBase {
 public:
  std::string m_IPaddress;
  std::int32_t m_port = 0;
  std::vector<std::string> endPoint;  // the addresses a connect tries, in order
  std::atomic<bool> isConnect{false};
  ConnectStatusCallBack m_connectStatusCallback;
  ByteCallBack m_byteCallBack;
  ProtocolType m_protocolType = ProtocolType::Unknown;

  virtual ~SocketBase() = default;
  virtual void Init() {}
  // Does not close the socket: closing is Close's work.
  virtual void Dispose() {}
  // Throws engine::Exception when `IP` is no address literal.
  virtual void SetIPAddress(const std::string& IP, int port);
  void SetAddresses(std::vector<std::string> addresses, int port);
  virtual void Send(std::span<const std::uint8_t> sendbytes) = 0;
  virtual void Connect() = 0;
  virtual void Close() = 0;
  virtual void Update() = 0;

  BOOST_DESCRIBE_CLASS(SocketBase, (), (), (), ())

 protected:
  void Report(NetworkState state) {
    if (m_connectStatusCallback) m_connectStatusCallback(state);
  }
};

}  // namespace online

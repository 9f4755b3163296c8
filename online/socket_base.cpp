/*
 * Checks and stores the server addresses that a transport's connect later reads.
 */
#include "online/socket_base.h"

#include "engine/base/log.h"
#include "online/socket_io.h"

namespace online {

void SocketBase::SetIPAddress(const std::string& IP, int port) {
  // The parsed result is dropped; this is only a check, and a port outside 0 to 65535 throws too.
  if (!socket_io::ParseLiteral(IP, port)) throw engine::Exception("SetIPAddress: not an address ->" + IP + "<-");
  m_IPaddress = IP;
  m_port = port;
  endPoint = {IP};
}

void SocketBase::SetAddresses(std::vector<std::string> addresses, int port) {
  // Unusable entries go and the rest keep their order, so the first usable one becomes
  // m_IPaddress.
  std::erase_if(addresses, [port](const std::string& a) { return !socket_io::ParseLiteral(a, port); });
  if (addresses.empty()) throw engine::Exception("SetAddresses: no usable address");
  m_IPaddress = addresses.front();
  m_port = port;
  endPoint = std::move(addresses);
}

}  // namespace online

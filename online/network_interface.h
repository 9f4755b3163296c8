#pragma once
// INetworkInterface: a message codec between the network front and a transport. It owns the transport and
// forwards the connection operations to it; it turns (type, body) into bytes and received chunks back into
// messages. JsonNetworkService is the JSON codec of the game server.

#include <memory>
#include <string>

#include <boost/describe/class.hpp>

#include "online/msg_compress.h"
#include "online/network_types.h"
#include "online/socket_base.h"

namespace online {

class INetworkInterface {
 public:
  MessageCallBack m_messageCallBack;
  std::unique_ptr<SocketBase> m_socketService;
  std::shared_ptr<const MsgCompressBase> msgCompress;

  virtual ~INetworkInterface() = default;
  virtual void Init() {}
  // Drops the message callback and the transport (whose destruction ends its threads; it reports nothing).
  virtual void Dispose();
  virtual std::string GetIPAddress() const { return m_socketService ? m_socketService->m_IPaddress : ""; }
  virtual void SetIPAddress(const std::string& IP, int port) {
    if (m_socketService) m_socketService->SetIPAddress(IP, port);
  }
  virtual void Connect() {
    if (m_socketService) m_socketService->Connect();
  }
  virtual void Close() {
    if (m_socketService) m_socketService->Close();
  }
  virtual void Update() {
    if (m_socketService) m_socketService->Update();
  }
  // The body is changed: "MT" is added when missing.
  virtual void SendMessage(const std::string& MessageType, core::JsonObject& data) { (void)MessageType, (void)data; }
  virtual void SendMessage(const std::string& MessageType, const std::string& content) {
    (void)MessageType, (void)content;
  }
  virtual void SpiltMessage(std::span<const std::uint8_t> data, int& offset, int length) = 0;

  BOOST_DESCRIBE_CLASS(INetworkInterface, (), (), (), ())
};

}  // namespace online

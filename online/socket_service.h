#pragma once
// SocketService: the plain socket transport, a TCP stream or a connected UDP socket.
//
// Connect starts one I/O thread for the connection: it reports Connecting, tries the addresses in turn,
// reports Connected (or FaildToConnect) and then receives, handing every chunk (every datagram, with UDP)
// to the byte callback on that thread, one at a time. A receive of zero bytes (the server closed the
// stream) or a failed receive reports ConnectBreak. Close reports ConnectBreak, cancels a connect in
// progress at once (it never waits for the system's connect time-out) and joins the thread; called from
// the I/O thread itself (a handler closing the link) the thread is joined by the next Connect, Close or the
// destructor.
//
// Send runs on the caller's thread (main thread or the heartbeat thread): one send lock per transport, and
// a stream send writes the whole array, so frames of two threads never interleave. A failed send logs
// "Send Error: ", clears isConnect and reports ConnectBreak.

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "online/socket_base.h"

namespace online {

class SocketService : public SocketBase {
 public:
  static constexpr std::size_t c_readBufferSize = 1 << 20;  // 1 MiB

  SocketService() = default;
  ~SocketService() override;

  void Init() override {}
  void Send(std::span<const std::uint8_t> sendbytes) override;
  void Connect() override;
  void Close() override;
  void Update() override {}

  // Hands a received chunk to the byte callback (the codec resets the offset).
  virtual void DealByte(std::span<const std::uint8_t> data, int& offset, int length);

  BOOST_DESCRIBE_CLASS(SocketService, (SocketBase), (), (), ())

 private:
  struct Connection;
  void RequestConnect(const std::shared_ptr<Connection>& conn);
  void Break(const std::shared_ptr<Connection>& conn);
  void JoinFinished();

  std::mutex m_stateLock;  // guards m_current and m_finished
  std::shared_ptr<Connection> m_current;
  std::vector<std::shared_ptr<Connection>> m_finished;  // closed from their own thread, not yet joined
  int m_offset = 0;
};

}  // namespace online

#pragma once
// KCPService: the KCP ARQ protocol (platform::Kcp) over a connected UDP socket, tuned for a game link:
// no-delay mode, 30 ms minimum retransmission time-out, 10 ms internal interval, fast resend after 2
// skipping acks, no congestion window, send and receive windows of 128 segments, MTU 1400. Conversation 1;
// there is no handshake, the session starts with the first segment.
//
// An I/O thread only queues received datagrams (the socket is connected, so the system drops datagrams of
// other senders). All engine work runs in Update on the main thread: the queue is swapped out, each
// datagram fed to the engine, whole messages handed to the byte callback (offset 0), and the engine
// updated when due. Send may come from the heartbeat thread too: every engine call is made under one
// lock; callbacks run outside it, so a handler may Close.
//
// The clock is milliseconds since 1970 truncated to 32 bits; it wraps, and every comparison is a signed
// 32-bit difference. Tests may set their own clock.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "online/socket_base.h"
#include "platform/kcp.h"

namespace online {

class KCPService : public SocketBase {
 public:
  static constexpr std::uint32_t CONNECT_TIMEOUT = 5000;
  static constexpr std::uint32_t RESEND_CONNECT = 500;
  // Datagrams kept between two updates; more are dropped (the peer's retransmission recovers them).
  static constexpr std::size_t c_recvQueueLimit = 8192;

  using Clock = std::function<std::uint32_t()>;

  KCPService();
  ~KCPService() override;

  void Send(std::span<const std::uint8_t> buf) override;
  void Connect() override;
  void Close() override;
  void Update() override;

  void SetClock(Clock clock) { m_clock = std::move(clock); }
  std::uint32_t iclock() const { return m_clock(); }
  void update(std::uint32_t current);
  bool connect_timeout(std::uint32_t current) const {
    return static_cast<std::int32_t>(current - mConnectStartTime) > static_cast<std::int32_t>(CONNECT_TIMEOUT);
  }
  bool need_send_connect_packet(std::uint32_t current) const {
    return static_cast<std::int32_t>(current - mLastSendConnectTime) > static_cast<std::int32_t>(RESEND_CONNECT);
  }
  static std::string dump_bytes(std::span<const std::uint8_t> buf, std::size_t size);

  // The tuning of the engine of the current session (for tests); none before Connect.
  const platform::Kcp* Engine() const { return mKcp.get(); }

  BOOST_DESCRIBE_CLASS(KCPService, (SocketBase), (), (), ())

 private:
  struct Receiver;
  void reset_state();
  void init_kcp(std::uint32_t conv);
  void process_recv_queue(std::vector<std::vector<std::uint8_t>>& messages);
  void StopReceiver();

  Clock m_clock;
  std::mutex m_kcpLock;  // guards the engine, the update times and the socket handle the engine writes to
  std::unique_ptr<platform::Kcp> mKcp;
  bool mNeedUpdateFlag = false;
  std::uint32_t mNextUpdateTime = 0;
  std::uint32_t mConnectStartTime = 0;
  std::uint32_t mLastSendConnectTime = 0;
  int m_fd = -1;

  std::mutex m_queueLock;  // guards mRecvQueue
  std::vector<std::vector<std::uint8_t>> mRecvQueue;
  std::vector<std::vector<std::uint8_t>> m_draining;  // the consumer's half of the switch queue

  std::unique_ptr<Receiver> m_receiver;
};

}  // namespace online

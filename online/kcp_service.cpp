/*
 * Runs a KCP session over a connected UDP socket. A receiver thread only queues raw datagrams;
 * Update, called regularly, feeds them to the KCP engine, runs its timers and delivers complete
 * messages. m_kcpLock guards the engine and the socket, m_queueLock the datagram queue; where both
 * are needed, m_kcpLock is taken first. The receiver has to be stopped before its socket is
 * closed.
 */
#include "online/kcp_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/base/log.h"
#include "online/socket_io.h"

namespace online {

struct KCPService::Receiver {
  socket_io::Wake wake;
  std::thread thread;
};

namespace {
// Cut to 32 bits, so it wraps about every 49.7 days; times must be compared by their signed
// difference.
std::uint32_t EpochMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()));
}
}  // namespace

KCPService::KCPService() : m_clock(&EpochMilliseconds) { mRecvQueue.reserve(128); }

KCPService::~KCPService() {
  StopReceiver();
  std::lock_guard guard(m_kcpLock);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Stops at the smaller of size and the buffer's length; bytes 1 and 255 give "1 255 ".
std::string KCPService::dump_bytes(std::span<const std::uint8_t> buf, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size && i < buf.size(); ++i) out += std::to_string(buf[i]) + " ";
  return out;
}

// Does nothing without a receiver. Must not be called with m_queueLock held, since the thread may
// need that lock before it can finish.
void KCPService::StopReceiver() {
  if (!m_receiver) return;
  m_receiver->wake.Signal();
  // The receiver only queues datagrams and never closes, so this is never its own thread.
  if (m_receiver->thread.joinable()) m_receiver->thread.join();
  m_receiver.reset();
}

// The caller holds m_kcpLock. Datagrams queued for the previous connection are dropped so they
// cannot reach the new engine.
void KCPService::reset_state() {
  mNeedUpdateFlag = false;
  mNextUpdateTime = 0;
  mConnectStartTime = 0;
  mLastSendConnectTime = 0;
  {
    std::lock_guard guard(m_queueLock);
    mRecvQueue.clear();
  }
  mKcp.reset();
}

void KCPService::init_kcp(std::uint32_t conv) {
  mKcp = std::make_unique<platform::Kcp>(conv, [this](std::span<const std::uint8_t> datagram) {
    // Runs under m_kcpLock (every engine call does).
    if (m_fd < 0) return;
    if (::send(m_fd, datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0)
      engine::Debug::LogError(std::string("KCP output error: ") + std::strerror(errno));
  });
  // No-delay mode, a 10 ms internal clock, resending after 2 later acknowledgements, and no
  // congestion window. The minimum time-out is set afterwards because KCP's no-delay call sets its
  // own.
  mKcp->NoDelay(1, 10, 2, 1);
  mKcp->SetMinRto(30);
  mKcp->WindowSize(128, 128);
}

void KCPService::Connect() {
  engine::Debug::Log("Connect " + m_IPaddress + " : " + std::to_string(m_port));
  if (isConnect) Close();
  StopReceiver();
  Report(NetworkState::Connecting);

  socket_io::Wake never;  // a connected UDP socket does not wait
  int fd = -1;
  std::string error = "no address";
  // The first address that connects wins; entries that are not literal IP addresses are skipped.
  for (const std::string& ip : endPoint) {
    auto address = socket_io::ParseLiteral(ip, m_port);
    if (!address) continue;
    fd = socket_io::Connect(*address, SOCK_DGRAM, never, error);
    if (fd >= 0) break;
  }
  {
    // Socket and engine change under one lock, so Send never meets a new engine with the old
    // socket. After a failed connect m_fd is -1 and the engine's output is discarded.
    std::lock_guard guard(m_kcpLock);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    reset_state();
    init_kcp(1);
    mConnectStartTime = iclock();
  }
  if (fd < 0) {
    engine::Debug::LogError("KCP connect " + m_IPaddress + ":" + std::to_string(m_port) + " : " + error);
    isConnect = false;
    Report(NetworkState::FaildToConnect);
    return;
  }
  isConnect = true;
  Report(NetworkState::Connected);

  m_receiver = std::make_unique<Receiver>();
  Receiver* receiver = m_receiver.get();
  // The thread gets its own copy of fd, so it never reads m_fd without the lock.
  receiver->thread = std::thread([this, receiver, fd] {
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
      if (socket_io::WaitReadable(fd, receiver->wake) != socket_io::WaitResult::Readable) return;
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        // A refused datagram (nothing listens yet) is reported on a connected UDP socket: keep going.
        if (errno == ECONNREFUSED) continue;
        return;
      }
      std::lock_guard guard(m_queueLock);
      // A datagram over the limit is dropped; KCP never acknowledges it, so the peer sends it
      // again.
      if (mRecvQueue.size() < c_recvQueueLimit)
        mRecvQueue.emplace_back(buffer.begin(), buffer.begin() + n);
    }
  });
}

void KCPService::Send(std::span<const std::uint8_t> buf) {
  std::lock_guard guard(m_kcpLock);
  if (!mKcp) {
    engine::Debug::LogError("Send Error: KCP not connected");
    return;
  }
  const int rc = mKcp->Send(buf);
  if (rc < 0) engine::Debug::LogError("Send Error: KCP refused a message of " + std::to_string(buf.size()) + " bytes");
  // Makes the next update run the engine at once instead of waiting for mNextUpdateTime.
  mNeedUpdateFlag = true;
}

void KCPService::Update() { update(iclock()); }

void KCPService::update(std::uint32_t current) {
  if (!isConnect) return;
  std::vector<std::vector<std::uint8_t>> messages;
  {
    std::lock_guard guard(m_kcpLock);
    if (!mKcp) return;
    // Input comes before the engine's update, so acknowledgements for it can leave in the same
    // pass.
    process_recv_queue(messages);
    // The signed difference survives the clock's wrap: current 5 against a next time of 4294967290
    // gives 11, so the update is due.
    if (mNeedUpdateFlag || static_cast<std::int32_t>(current - mNextUpdateTime) >= 0) {
      mKcp->Update(current);
      mNextUpdateTime = mKcp->Check(current);
      mNeedUpdateFlag = false;
    }
  }
  // Delivered after the lock is released, because a callback may call Send or Close, which take
  // it. Once one has closed the connection, the remaining messages are dropped.
  for (auto& m : messages) {
    if (!isConnect) break;
    int offset = 0;
    if (m_byteCallBack) m_byteCallBack(m, offset, static_cast<int>(m.size()));
  }
}

// Needs m_kcpLock held and an engine present. Swapping the vectors keeps m_queueLock only for a
// moment, so the receiver thread is not held up by KCP's work.
void KCPService::process_recv_queue(std::vector<std::vector<std::uint8_t>>& messages) {
  {
    std::lock_guard guard(m_queueLock);
    m_draining.swap(mRecvQueue);
  }
  for (const auto& datagram : m_draining) {
    mKcp->Input(datagram);
    // One datagram may complete several messages or none; a negative size means no complete
    // message is waiting.
    mNeedUpdateFlag = true;
    // An empty message (a peer may send one) is taken and dropped so that it cannot block the queue.
    for (int size = mKcp->PeekSize(); size >= 0; size = mKcp->PeekSize()) {
      std::vector<std::uint8_t> message(static_cast<std::size_t>(size));
      if (mKcp->Recv(message) > 0) messages.push_back(std::move(message));
    }
  }
  // Must be empty before the next swap, or these datagrams would return to the queue; its capacity
  // is reused.
  m_draining.clear();
}

void KCPService::Close() {
  StopReceiver();
  {
    std::lock_guard guard(m_kcpLock);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  isConnect = false;
  Report(NetworkState::ConnectBreak);
}

}  // namespace online

/*
 * Runs each connection on its own I/O thread, which connects, publishes the socket and then loops
 * over wait, receive and byte callback. The identity of m_current decides who may speak for the
 * link: a thread that finds another connection there, or none, leaves without reporting. To stop a
 * thread, other code sets stopping and then signals the wake, in that order, so the woken thread
 * sees the flag. Stopped connections wait in m_finished until a thread other than their own joins
 * them.
 */
#include "online/socket_service.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/log.h"
#include "online/socket_io.h"

namespace online {

// The state of one connection, shared by its thread, the service and a Send in progress. The
// socket is closed when the last of them lets go, so the descriptor number cannot be reused by
// another socket while one of them still works with it.
struct SocketService::Connection {
  socket_io::Wake wake;
  std::atomic<int> fd{-1};
  std::atomic<bool> stopping{false};
  std::mutex send_lock;  // one writer at a time on this socket
  std::thread thread;
  std::vector<std::uint8_t> read_buffer;

  ~Connection() {
    const int f = fd.exchange(-1);
    if (f >= 0) ::close(f);
  }
};

SocketService::~SocketService() {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard guard(m_stateLock);
    conn = std::move(m_current);
  }
  if (conn) {
    conn->stopping = true;
    conn->wake.Signal();
    // A thread cannot join itself, hence the id check.
    if (conn->thread.joinable() && conn->thread.get_id() != std::this_thread::get_id()) conn->thread.join();
  }
  JoinFinished();
}

// Takes the list out under the lock but joins outside it, because a thread that is ending may
// still need m_stateLock; joining with the lock held could wait for ever.
void SocketService::JoinFinished() {
  std::vector<std::shared_ptr<Connection>> finished;
  {
    std::lock_guard guard(m_stateLock);
    finished.swap(m_finished);
  }
  for (auto& c : finished) {
    if (c->thread.joinable() && c->thread.get_id() != std::this_thread::get_id()) {
      c->thread.join();
    } else if (c->thread.joinable()) {
      std::lock_guard guard(m_stateLock);
      m_finished.push_back(c);  // still running this very call; joined later
    }
  }
}

void SocketService::Connect() {
  if (isConnect) Close();
  JoinFinished();
  auto conn = std::make_shared<Connection>();
  {
    std::lock_guard guard(m_stateLock);
    if (m_current) {  // a connect still in progress: cancel it
      m_current->stopping = true;
      m_current->wake.Signal();
      m_finished.push_back(std::move(m_current));
    }
    m_current = conn;
  }
  JoinFinished();
  // The thread's own copy of conn keeps the connection alive after the service has dropped it.
  conn->thread = std::thread([this, conn] { RequestConnect(conn); });
}

void SocketService::RequestConnect(const std::shared_ptr<Connection>& conn) {
  Report(NetworkState::Connecting);
  const int type = m_protocolType == ProtocolType::Udp ? SOCK_DGRAM : SOCK_STREAM;
  std::string error = "no address";
  int fd = -1;
  for (const std::string& ip : endPoint) {
    auto address = socket_io::ParseLiteral(ip, m_port);
    if (!address) continue;
    fd = socket_io::Connect(*address, type, conn->wake, error);
    if (fd >= 0 || conn->stopping) break;
  }
  // Cancelled while connecting: the socket is not yet stored in conn, whose destructor would close
  // it, so it is closed here.
  if (conn->stopping) {
    if (fd >= 0) ::close(fd);
    return;
  }
  if (fd < 0) {
    std::lock_guard guard(m_stateLock);
    // A newer Connect or a Close has taken over, and this failure must not disturb its state.
    if (m_current != conn) return;
    engine::Debug::LogError("IP :" + m_IPaddress + " Port: " + std::to_string(m_port) + " :" + error);
    isConnect = false;
    Report(NetworkState::FaildToConnect);
    return;
  }
  conn->read_buffer.resize(c_readBufferSize);
  {
    // Under the state lock, so that a Close either comes after Connected or finds no connection to report.
    std::lock_guard guard(m_stateLock);
    if (m_current != conn || conn->stopping) {
      ::close(fd);
      return;
    }
    // From here the connection owns the descriptor and the paths below must not close it.
    conn->fd = fd;
    m_offset = 0;
    isConnect = true;
    Report(NetworkState::Connected);
  }

  for (;;) {
    const auto wait = socket_io::WaitReadable(fd, conn->wake);
    // Whoever stopped the connection does the reporting, so the thread just ends.
    if (conn->stopping || wait == socket_io::WaitResult::Woken) return;
    ssize_t n = -1;
    if (wait == socket_io::WaitResult::Readable) {
      do {
        n = ::recv(fd, conn->read_buffer.data(), conn->read_buffer.size(), 0);
      } while (n < 0 && errno == EINTR);
    }
    if (conn->stopping) return;
    if (n <= 0) {
      // The server closed the stream, or the socket failed: the link is gone.
      if (n < 0) engine::Debug::LogWarning(std::string("Receive Error: ") + std::strerror(errno));
      Break(conn);
      return;
    }
    int offset = 0;
    DealByte(std::span<const std::uint8_t>(conn->read_buffer.data(), static_cast<std::size_t>(n)), offset,
             static_cast<int>(n));
  }
}

void SocketService::DealByte(std::span<const std::uint8_t> data, int& offset, int length) {
  if (m_byteCallBack) m_byteCallBack(data, offset, length);
}

void SocketService::Break(const std::shared_ptr<Connection>& conn) {
  {
    std::lock_guard guard(m_stateLock);
    if (m_current != conn) return;  // closed meanwhile; Close reported it
  }
  // The exchange lets only one of Break and a failing Send see true, so one lost link is reported
  // once.
  if (isConnect.exchange(false)) Report(NetworkState::ConnectBreak);
}

void SocketService::Send(std::span<const std::uint8_t> sendbytes) {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard guard(m_stateLock);
    // The copy keeps the connection alive even if Close drops it during the send.
    conn = m_current;
  }
  std::string error;
  {
    if (!conn || conn->fd < 0) {
      // Nothing to write to (not connected, or still connecting): no state changes.
      engine::Debug::LogError("Send Error: not connected");
      return;
    }
    std::lock_guard guard(conn->send_lock);
    // Read again under the send lock.
    const int fd = conn->fd;
    if (fd >= 0 && socket_io::SendAll(fd, sendbytes.data(), sendbytes.size(), m_protocolType == ProtocolType::Udp, error))
      return;
  }
  engine::Debug::LogError("Send Error: " + error);
  const bool was = isConnect.exchange(false);
  conn->stopping = true;
  // Shutdown, not close: it ends the stream in both directions while the descriptor stays reserved
  // for the I/O thread until the connection is destroyed.
  if (const int fd = conn->fd; fd >= 0) ::shutdown(fd, SHUT_RDWR);
  conn->wake.Signal();
  if (was) Report(NetworkState::ConnectBreak);
}

void SocketService::Close() {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard guard(m_stateLock);
    // Emptied before anything is reported, so the I/O thread finds no current connection and Break
    // adds no second ConnectBreak.
    conn = std::move(m_current);
  }
  isConnect = false;
  Report(NetworkState::ConnectBreak);
  if (conn) {
    conn->stopping = true;
    const int fd = conn->fd;
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    conn->wake.Signal();
    std::lock_guard guard(m_stateLock);
    // Queued before JoinFinished, which joins it at once, or puts it back when Close runs on that
    // I/O thread.
    m_finished.push_back(std::move(conn));
  }
  JoinFinished();
}

}  // namespace online

#include "platform/threaded_tcp.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>

#include "engine/base/log.h"
#include "platform/tcp_socket.h"

namespace platform {

// ---- one connection ----

// The socket and what the loop keeps for it. Frames to send are appended to `out_` by any thread; the
// loop takes everything gathered in one go and writes it in one system call, outside the lock, so a
// sender never waits on the socket. The loop is the only writer and the only one that closes the
// descriptor, so a write never reaches a descriptor the system has handed out again.
class TcpConnection {
 public:
  TcpConnection(std::int32_t id, int fd, std::string address) : id_(id), fd_(fd), address_(std::move(address)) {}
  ~TcpConnection() { CloseSocket(); }
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  std::int32_t Id() const { return id_; }
  int Fd() const { return fd_; }
  bool Open() const { return open_.load(); }
  const std::string& Address() const { return address_; }

  enum class Queued : std::uint8_t { Closed, Queued, WakeLoop };
  // Appends one frame. WakeLoop: the loop has nothing of this connection's to write yet and must be told.
  // Past kMaxPending unwritten bytes the caller waits up to `timeoutMs` for the loop to write some out,
  // as a blocking send would: a peer that does not read cannot make the server hold unbounded memory.
  Queued Append(std::span<const std::uint8_t> data, int timeoutMs) {
    std::unique_lock lock(send_lock_);
    if (!open_) return Queued::Closed;
    const std::size_t frame = 4 + data.size();
    if (unwritten_ + frame > kMaxPending && !WaitForRoomLocked(lock, frame, timeoutMs)) return Queued::Closed;
    const std::size_t at = out_.size();
    out_.resize(at + frame);
    tcp::PutFrameLength(static_cast<std::uint32_t>(data.size()), out_.data() + at);
    if (!data.empty()) std::memcpy(out_.data() + at + 4, data.data(), data.size());
    unwritten_ += frame;
    if (flushAsked_) return Queued::Queued;
    flushAsked_ = true;
    return Queued::WakeLoop;
  }

  enum class Flushed : std::uint8_t { Done, Blocked, Failed };
  // The loop's write (loop thread only): everything gathered, without waiting. Blocked: the socket is
  // full; the rest waits for it to drain, and frames appended meanwhile wait behind it.
  Flushed Flush() {
    std::size_t sent = 0;
    Flushed result = Flushed::Done;
    for (;;) {
      if (written_ == writing_.size() && !TakeOut(sent)) break;
      const ssize_t r = ::send(fd_, writing_.data() + written_, writing_.size() - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (r > 0) {
        written_ += static_cast<std::size_t>(r);
        sent += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      result = r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Flushed::Blocked : Flushed::Failed;
      const int error = errno;
      std::lock_guard lock(send_lock_);
      Written(sent);
      if (result == Flushed::Failed) FailLocked(error);
      break;
    }
    return result;
  }

  // Unblocks the loop's side; the disconnected event follows from it.
  void Shutdown() {
    std::lock_guard lock(send_lock_);
    if (open_) ::shutdown(fd_, SHUT_RDWR);
  }

  void CloseSocket() {
    std::lock_guard lock(send_lock_);
    if (!open_.exchange(false)) return;
    tcp::CloseFd(fd_);
    room_.notify_all();
  }

  std::vector<std::uint8_t> rest;  // loop thread only: the bytes of an unfinished frame
  bool watchingOut = false;        // loop thread only: waiting for the socket to take more
  std::chrono::steady_clock::time_point blockedSince{};  // loop thread only

 private:
  static constexpr std::size_t kMaxPending = 4 << 20;
  static constexpr std::size_t kKeptCapacity = 64 * 1024;  // an idle connection keeps little more

  // Loop thread: accounts for `sent` bytes and swaps the gathered frames in as the next to write.
  // False when there is nothing left to write (or the connection is closed): the next frame appended
  // asks for the loop again.
  bool TakeOut(std::size_t& sent) {
    std::lock_guard lock(send_lock_);
    Written(sent);
    sent = 0;
    writing_.clear();
    written_ = 0;
    if (writing_.capacity() > kKeptCapacity) std::vector<std::uint8_t>().swap(writing_);
    if (!open_ || out_.empty()) {
      flushAsked_ = false;
      return false;
    }
    writing_.swap(out_);
    return true;
  }

  void Written(std::size_t sent) {
    if (sent == 0) return;
    unwritten_ -= sent;
    if (waiting_ > 0) room_.notify_all();
  }

  bool WaitForRoomLocked(std::unique_lock<std::mutex>& lock, std::size_t frame, int timeoutMs) {
    ++waiting_;
    const bool room = room_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      return !open_ || unwritten_ == 0 || unwritten_ + frame <= kMaxPending;
    });
    --waiting_;
    if (!open_) return false;
    if (!room) {
      FailLocked(ETIMEDOUT);
      return false;
    }
    return true;
  }

  void FailLocked(int error) {
    engine::Debug::LogWarning("TCP send failed on connection " + std::to_string(id_) + ": " + std::strerror(error));
    ::shutdown(fd_, SHUT_RDWR);  // the loop sees the end and closes it
  }

  const std::int32_t id_;
  const int fd_;
  const std::string address_;
  std::atomic<bool> open_{true};
  std::mutex send_lock_;  // guards out_, unwritten_, flushAsked_, waiting_ and open_ against the close
  std::condition_variable room_;  // a sender waits here for the loop to write some out
  std::vector<std::uint8_t> out_;
  std::size_t unwritten_ = 0;  // bytes appended and not yet taken by the socket: out_ and writing_'s rest
  int waiting_ = 0;
  bool flushAsked_ = false;  // the loop has been told and will look at out_ again
  std::vector<std::uint8_t> writing_;  // loop thread only: frames taken from out_, written_ bytes of them sent
  std::size_t written_ = 0;
};

namespace {
constexpr std::uint64_t kListenerKey = 1;  // connections are keyed by their address, never 0 or 1
constexpr int kReadsPerWake = 4;           // then the other ready sockets get their turn
}  // namespace

// ---- shared ----

TcpCommon::TcpCommon(TcpSettings settings)
    : settings_(settings),
      loop_(std::make_unique<tcp::EventLoop>()),
      buffer_(std::make_unique<tcp::FrameBuffer>(settings.MaxMessageSize)) {}

TcpCommon::~TcpCommon() {
  std::lock_guard lock(connections_lock_);
  connections_.clear();  // closes any socket a loop never ran for
}

bool TcpCommon::GetNextMessage(TcpEvent& event) {
  std::lock_guard lock(events_lock_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

bool TcpCommon::TakeMessages(std::deque<TcpEvent>& events) {
  std::lock_guard lock(events_lock_);
  if (events_.empty()) return false;
  if (events.empty()) {
    events.swap(events_);
  } else {
    for (auto& e : events_) events.push_back(std::move(e));
    events_.clear();
  }
  return true;
}

int TcpCommon::ReceiveQueueCount() const {
  std::lock_guard lock(events_lock_);
  return static_cast<int>(events_.size());
}

void TcpCommon::Enqueue(TcpEvent event) {
  std::lock_guard lock(events_lock_);
  events_.push_back(std::move(event));
}

void TcpCommon::HandOver() {
  if (pending_.empty()) return;
  std::lock_guard lock(events_lock_);
  for (auto& e : pending_) events_.push_back(std::move(e));
  pending_.clear();
}

std::shared_ptr<TcpConnection> TcpCommon::Find(std::int32_t connectionId) const {
  std::lock_guard lock(connections_lock_);
  auto it = connections_.find(connectionId);
  return it == connections_.end() ? nullptr : it->second;
}

int TcpCommon::ConnectionCount() const {
  std::lock_guard lock(connections_lock_);
  return static_cast<int>(connections_.size());
}

bool TcpCommon::Send(std::int32_t connectionId, std::span<const std::uint8_t> data) {
  if (data.size() > settings_.MaxMessageSize) {
    engine::Debug::LogError("TCP send of " + std::to_string(data.size()) + " bytes above the limit of " +
                            std::to_string(settings_.MaxMessageSize) + " refused");
    return false;
  }
  auto connection = Find(connectionId);
  if (!connection) return false;
  switch (connection->Append(data, settings_.SendTimeoutMs)) {
    case TcpConnection::Queued::Closed: return false;
    case TcpConnection::Queued::Queued: return true;
    case TcpConnection::Queued::WakeLoop: break;
  }
  {
    std::lock_guard lock(flush_lock_);
    toFlush_.push_back(std::move(connection));
  }
  loop_->Wake();
  return true;
}

void TcpCommon::FlushAll() {
  {
    std::lock_guard lock(flush_lock_);
    flushing_.swap(toFlush_);
  }
  for (auto& connection : flushing_) Flush(*connection);
  flushing_.clear();
  // A socket that has taken nothing for the send time-out ends its connection, as a blocking send would.
  if (blocked_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(blocked_, [&](const std::shared_ptr<TcpConnection>& c) {
    if (!c->watchingOut || !c->Open()) return true;
    if (now - c->blockedSince < std::chrono::milliseconds(settings_.SendTimeoutMs)) return false;
    engine::Debug::LogWarning("TCP send timed out on connection " + std::to_string(c->Id()));
    c->Shutdown();
    return true;
  });
}

void TcpCommon::Flush(TcpConnection& connection) {
  if (!connection.Open()) return;  // closed by this loop: its descriptor may belong to another by now
  const auto key = reinterpret_cast<std::uint64_t>(&connection);
  switch (connection.Flush()) {
    case TcpConnection::Flushed::Done:
      if (connection.watchingOut) {
        connection.watchingOut = false;
        loop_->Modify(connection.Fd(), EPOLLIN | EPOLLRDHUP, key);
      }
      break;
    case TcpConnection::Flushed::Blocked:
      if (!connection.watchingOut) {
        connection.watchingOut = true;
        connection.blockedSince = std::chrono::steady_clock::now();
        loop_->Modify(connection.Fd(), EPOLLIN | EPOLLRDHUP | EPOLLOUT, key);
        if (auto shared = Find(connection.Id())) blocked_.push_back(std::move(shared));
      }
      break;
    case TcpConnection::Flushed::Failed: break;  // shut down: the read side closes it
  }
}

bool TcpCommon::Disconnect(std::int32_t connectionId) {
  auto connection = Find(connectionId);
  if (!connection) return false;
  connection->Shutdown();
  return true;
}

bool TcpCommon::Adopt(int fd, std::string address, std::int32_t id) {
  try {
    tcp::SetNoDelay(fd, settings_.NoDelay);
    std::string peer = address;
    auto connection = std::make_shared<TcpConnection>(id, fd, std::move(address));
    const auto key = reinterpret_cast<std::uint64_t>(connection.get());
    {
      std::lock_guard lock(connections_lock_);
      connections_[id] = connection;
    }
    if (!loop_->Add(fd, EPOLLIN | EPOLLRDHUP, key)) {
      const int error = errno;
      std::lock_guard lock(connections_lock_);
      connections_.erase(id);  // closes the socket
      errno = error;
      return false;
    }
    pending_.push_back({TcpEvent::Type::Connected, id, {}, std::move(peer)});
    return true;
  } catch (const std::exception&) {
    tcp::CloseFd(fd);
    errno = ENOMEM;
    return false;
  }
}

void TcpCommon::Close(TcpConnection& connection) {
  loop_->Remove(connection.Fd());
  connection.CloseSocket();
  pending_.push_back({TcpEvent::Type::Disconnected, connection.Id(), {}});
  std::lock_guard lock(connections_lock_);
  connections_.erase(connection.Id());  // the last use of `connection` on this thread
}

void TcpCommon::ReadReady(TcpConnection& connection, std::uint32_t events) {
  auto& buffer = *buffer_;
  for (int i = 0; i < kReadsPerWake; ++i) {
    const long n = buffer.ReadFrom(connection.Fd(), connection.rest);
    if (n == 0 || n == -1) {
      Close(connection);
      return;
    }
    std::span<const std::uint8_t> payload;
    for (;;) {
      const auto r = buffer.Next(payload);
      if (r == tcp::FrameBuffer::Result::NeedMore) break;
      if (r == tcp::FrameBuffer::Result::BadLength) {
        engine::Debug::LogWarning("TCP frame above the limit of " + std::to_string(settings_.MaxMessageSize) +
                                  " bytes, closing connection " + std::to_string(connection.Id()));
        Close(connection);
        return;
      }
      pending_.push_back({TcpEvent::Type::Data, connection.Id(), {payload.begin(), payload.end()}});
    }
    buffer.KeepRest(connection.rest);
    if (n == -2) return;
    // A read that did not fill the buffer drained the socket: no second system call to learn that.
    if (!(events & EPOLLIN) || static_cast<std::size_t>(n) < 16 * 1024) return;
  }
}

void TcpCommon::AcceptAll(int listenFd) {
  for (;;) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        engine::Debug::LogWarning(std::string("TCP accept: ") + std::strerror(errno) + "; waiting for connections to close");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the listener stays ready: do not spin
      }
      return;  // EAGAIN: nobody else is waiting
    }
    std::string text = tcp::AddressText(address, length);
    const int open = ConnectionCount();
    if (settings_.MaxConnections > 0 && open >= settings_.MaxConnections) {
      engine::Debug::LogWarning("TCP connection from " + text + " refused: " + std::to_string(open) +
                                " connections open, the limit");
      tcp::CloseFd(fd);
      continue;
    }
    if (!Adopt(fd, text, NextConnectionId()))
      engine::Debug::LogWarning("TCP connection from " + text + " refused: " + std::strerror(errno));
  }
}

void TcpCommon::Run(const std::stop_token& stop, int listenFd, bool untilIdle) {
  if (listenFd >= 0 && !loop_->Add(listenFd, EPOLLIN, kListenerKey)) {
    engine::Debug::LogError(std::string("TCP listener not watched: ") + std::strerror(errno));
    return;
  }
  std::vector<tcp::EventLoop::Ready> ready;
  HandOver();
  while (!stop.stop_requested()) {
    if (untilIdle && ConnectionCount() == 0) break;
    loop_->Wait(ready, 1000);
    FlushAll();
    for (const auto& r : ready) {
      if (r.key == kListenerKey) {
        AcceptAll(listenFd);
        continue;
      }
      auto& connection = *reinterpret_cast<TcpConnection*>(r.key);
      if (r.events & EPOLLOUT) {
        connection.blockedSince = std::chrono::steady_clock::now();  // it took some: the clock restarts
        Flush(connection);
      }
      if (r.events & ~EPOLLOUT) ReadReady(connection, r.events);
    }
    HandOver();
  }
  if (listenFd >= 0) loop_->Remove(listenFd);
  std::vector<std::shared_ptr<TcpConnection>> all;
  {
    std::lock_guard lock(connections_lock_);
    for (auto& [id, connection] : connections_) all.push_back(connection);
  }
  FlushAll();  // what was sent before the stop still goes out
  for (auto& connection : all) Close(*connection);
  HandOver();
  blocked_.clear();
}

void TcpCommon::StopLoop(std::jthread& thread) {
  if (!thread.joinable()) return;
  thread.request_stop();
  loop_->Wake();
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // asked from the loop itself: it ends after this pass
    return;
  }
  thread.join();
}

// ---- server ----

bool ThreadedTcpServer::Start(int port, std::string_view bindAddress) {
  std::lock_guard lock(start_lock_);
  if (listenFd_ >= 0) {
    engine::Debug::LogWarning("TCP server already listening on port " + std::to_string(localPort_.load()));
    return false;
  }
  const int fd = tcp::OpenListener(port, bindAddress, true);
  if (fd < 0) return false;
  localPort_ = tcp::BoundPort(fd);
  listenFd_ = fd;
  loop_ = std::jthread([this, fd](std::stop_token stop) { Run(stop, fd, false); });
  return true;
}

void ThreadedTcpServer::Stop() {
  std::lock_guard lock(start_lock_);
  const int fd = listenFd_.exchange(-1);
  if (fd >= 0) {
    StopLoop(loop_);
    loop_ = {};
    tcp::CloseFd(fd);
  }
  localPort_ = 0;
}

std::string ThreadedTcpServer::GetClientAddress(std::int32_t connectionId) const {
  auto connection = Find(connectionId);
  return connection ? connection->Address() : std::string();
}

// ---- client ----

bool ThreadedTcpClient::Connect(std::string_view host, int port) {
  std::lock_guard lock(connect_lock_);
  if (Connected()) return false;
  StopLoop(loop_);  // the last connection's loop, already ended
  const std::int32_t id = NextConnectionId();
  current_ = id;
  opening_ = true;
  loop_ = std::jthread([this, host = std::string(host), port, id](std::stop_token stop) {
    const int fd = tcp::Connect(host, port, settings_.ConnectTimeoutMs, stop, true);
    if (fd < 0 || !Adopt(fd, host + ":" + std::to_string(port), id)) {
      opening_ = false;
      Enqueue({TcpEvent::Type::Disconnected, id, {}});
      return;
    }
    opening_ = false;
    Run(stop, -1, true);
  });
  return true;
}

bool ThreadedTcpClient::Connected() const { return opening_.load() || ConnectionCount() > 0; }

void ThreadedTcpClient::Disconnect() {
  std::lock_guard lock(connect_lock_);
  StopLoop(loop_);
}

}  // namespace platform

#include "peernet/simple_tcp.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "platform/tcp_socket.h"

namespace peernet::tcp {

// ---- helpers ----

LogSinks& Logger::Sinks() {
  static LogSinks sinks;
  return sinks;
}

std::array<std::uint8_t, 4> Utils::IntToBytesBigEndian(std::int32_t value) {
  std::array<std::uint8_t, 4> b{};
  IntToBytesBigEndianNonAlloc(value, b);
  return b;
}

void Utils::IntToBytesBigEndianNonAlloc(std::int32_t value, std::span<std::uint8_t> bytes) {
  platform::tcp::PutFrameLength(static_cast<std::uint32_t>(value), bytes.first<4>().data());
}

std::int32_t Utils::BytesToIntBigEndian(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int32_t>(platform::tcp::FrameLength(bytes.first<4>().data()));
}

void DynamicBuffer::Remove(std::size_t size) {
  if (size >= Length()) {
    Clear();
    return;
  }
  start_ += size;
  if (start_ > data_.size() / 2) {  // compact once the dead part outgrows the live one
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
}

FrameReader::Result FrameReader::ReadData(std::vector<std::uint8_t>& payload) {
  if (buffer_.Length() < 4) return Result::NeedMore;
  const auto view = buffer_.View();
  const std::int32_t length = Utils::BytesToIntBigEndian(view);
  if (length < 0 || length > maxPacketLength_) {
    Logger::Log("Buffer异常保护：" + std::to_string(length));
    buffer_.Clear();
    return Result::BadLength;
  }
  const auto total = static_cast<std::size_t>(length) + 4;
  if (view.size() < total) return Result::NeedMore;
  payload.assign(view.begin() + 4, view.begin() + static_cast<std::ptrdiff_t>(total));
  buffer_.Remove(total);
  return Result::Frame;
}

// ---- one connection ----

// Each of the session's threads holds the session alive while it runs, so the session is never freed
// under one of them: whoever lets go last frees it, and when that is one of its own threads, that thread
// is finishing and is detached rather than joined (a thread cannot join itself). Owners wait for the
// threads with Join, which skips the thread it is called on.
class TCPSession : public std::enable_shared_from_this<TCPSession> {
 public:
  TCPSession(Common& owner, int id, Server* server)
      : owner_(owner), id_(id), server_(server), noDelay_(owner.NoDelay), sendTimeout_(owner.SendTimeout),
        reader_(owner.MaxPacketLength) {}
  ~TCPSession() {
    reader_thread_.request_stop();
    send_thread_.request_stop();
    Shutdown();
    Wake();
    Release(reader_thread_);
    Release(send_thread_);
    if (fd_ >= 0) ::close(fd_);
  }
  TCPSession(const TCPSession&) = delete;
  TCPSession& operator=(const TCPSession&) = delete;

  bool Connected() const {
    std::lock_guard lock(state_lock_);
    return connected_;
  }
  const std::string& Address() const { return address_; }

  // False (nothing started, the socket closed) when the threads cannot be started.
  bool StartAccepted(int fd, std::string address) {
    fd_ = fd;
    address_ = std::move(address);
    Configure();
    {
      std::lock_guard lock(state_lock_);
      connected_ = true;
    }
    try {
      send_thread_ = std::jthread([self = shared_from_this()](std::stop_token stop) { self->SendLoop(stop); });
      reader_thread_ = std::jthread([self = shared_from_this()](std::stop_token stop) {
        self->owner_.Enqueue({self->id_, EventType::Connected, {}, DisconnectReason::None});
        self->ReadLoop(stop);
      });
      return true;
    } catch (const std::system_error& e) {
      Logger::LogError("Server: connection from " + address_ + " refused, its threads cannot start: " + e.what());
      {
        std::lock_guard lock(state_lock_);
        connected_ = false;
        ended_ = true;
        reported_ = true;  // nothing was announced, so nothing is reported
      }
      Shutdown();
      Wake();
      Join();
      return false;
    }
  }

  // Both threads start here, on the caller's thread: the sender waits until the reader has connected.
  void StartConnect(std::string ip, int port) {
    send_thread_ = std::jthread([self = shared_from_this()](std::stop_token stop) { self->SendLoop(stop); });
    reader_thread_ = std::jthread([self = shared_from_this(), ip = std::move(ip), port](std::stop_token stop) {
      const int fd = platform::tcp::Connect(ip, port, self->sendTimeout_, stop, false);
      if (fd < 0 || stop.stop_requested()) {
        platform::tcp::CloseFd(fd);
        self->End();
        self->Report(DisconnectReason::ConnectionFailed);
        return;
      }
      self->fd_ = fd;
      self->Configure();
      {
        // Under the lock, so a Disconnect either comes after Connected or finds nothing to report late.
        std::lock_guard lock(self->state_lock_);
        if (self->ended_) return;  // disconnected while connecting: already reported
        self->connected_ = true;
        self->owner_.Enqueue({self->id_, EventType::Connected, {}, DisconnectReason::None});
      }
      self->Wake();
      self->ReadLoop(stop);
    });
  }

  bool Queue(std::span<const std::uint8_t> data) {
    if (!Connected()) return false;
    sendQueue_.Enqueue(std::vector<std::uint8_t>(data.begin(), data.end()));
    {
      std::lock_guard lock(wake_lock_);
      sendPending_ = true;
    }
    wake_.notify_one();
    return true;
  }

  // The first cause wins: one Disconnected per session.
  void Disconnect(DisconnectReason reason) {
    {
      std::lock_guard lock(state_lock_);
      if (ended_) return;
      connected_ = false;
      ended_ = true;
    }
    Shutdown();
    Wake();
    Report(reason);
  }

  // Waits for the threads, except the one this is called on.
  void Join() {
    Wake();
    for (auto* thread : {&reader_thread_, &send_thread_})
      if (thread->joinable() && thread->get_id() != std::this_thread::get_id()) thread->join();
  }

 private:
  static void Release(std::jthread& thread) {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();  // this is its last act
    else thread.join();
  }

  void End() {
    {
      std::lock_guard lock(state_lock_);
      connected_ = false;
      ended_ = true;
    }
    Wake();
  }

  void Wake() {
    { std::lock_guard lock(wake_lock_); }  // the sender is either waiting or will see the state
    wake_.notify_all();
  }

  void Report(DisconnectReason reason) {
    {
      std::lock_guard lock(state_lock_);
      if (reported_) return;
      reported_ = true;
    }
    owner_.Enqueue({id_, EventType::Disconnected, {}, reason});
    if (server_) server_->Finished(id_);
  }

  void Shutdown() {
    const int fd = fd_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }

  void Configure() {
    platform::tcp::SetNoDelay(fd_, noDelay_);
    platform::tcp::SetSendTimeout(fd_, sendTimeout_);
  }

  void ReadLoop(const std::stop_token& stop) {
    std::vector<std::uint8_t> chunk(1 << 20);
    std::vector<std::uint8_t> payload;
    while (!stop.stop_requested()) {
      const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      reader_.Append(std::span(chunk.data(), static_cast<std::size_t>(n)));
      for (;;) {
        const auto r = reader_.ReadData(payload);
        if (r == FrameReader::Result::Frame) {
          if (!EnqueueData(std::move(payload))) return;  // ended meanwhile: the rest of the read goes
          payload = {};
          continue;
        }
        if (r == FrameReader::Result::BadLength) {
          Disconnect(DisconnectReason::ConnectionFailed);
          return;
        }
        break;
      }
    }
    Disconnect(DisconnectReason::ConnectionFailed);
  }

  // Runs from the session's start: waits until connected, then writes what is queued until the end.
  void SendLoop(const std::stop_token& stop) {
    std::vector<std::vector<std::uint8_t>> batch;
    std::vector<std::uint8_t> out;
    for (;;) {
      {
        std::unique_lock lock(wake_lock_);
        wake_.wait(lock, stop, [&] { return sendPending_ || Ended() || (Connected() && sendQueue_.Count() > 0); });
        sendPending_ = false;
      }
      if (stop.stop_requested() || Ended()) break;
      while (sendQueue_.TryDequeueNum(batch, Common::kBatch)) {
        out.clear();
        for (const auto& m : batch) {
          const auto len = Utils::IntToBytesBigEndian(static_cast<std::int32_t>(m.size()));
          out.insert(out.end(), len.begin(), len.end());
          out.insert(out.end(), m.begin(), m.end());
        }
        ++batches_;
        const std::span<const std::uint8_t> parts[] = {out};
        if (!platform::tcp::WriteAll(fd_, parts, sendTimeout_)) {
          Logger::LogError(std::string("Send: stream.Write exception: ") + std::strerror(errno));
          Disconnect(DisconnectReason::ConnectionFailed);
          return;
        }
      }
    }
    Disconnect(DisconnectReason::ConnectionFailed);
  }

  bool Ended() const {
    std::lock_guard lock(state_lock_);
    return ended_;
  }

  // A received frame is queued only while the session has not ended: once another thread has ended it
  // (and queued its Disconnected), no data may follow, and the owner may already be gone.
  bool EnqueueData(std::vector<std::uint8_t> payload) {
    std::lock_guard lock(state_lock_);
    if (ended_) return false;
    owner_.Enqueue({id_, EventType::Data, std::move(payload), DisconnectReason::None});
    return true;
  }

 public:
  std::atomic<int> batches_{0};  // socket writes made (tests)

 private:
  // Reached only until the session reports its end: the owner waits for nothing later than that.
  Common& owner_;
  const int id_;
  Server* server_;  // null on the client
  const bool noDelay_;    // the owner's settings, copied: the sender reads them on its own thread
  const int sendTimeout_;
  std::atomic<int> fd_{-1};
  std::string address_;
  FrameReader reader_;
  mutable std::mutex state_lock_;  // guards connected_, ended_ and reported_
  bool connected_ = false;
  bool ended_ = false;  // disconnected, or the connect failed: the sender stops
  bool reported_ = false;
  tcp::SafeQueue<std::vector<std::uint8_t>> sendQueue_;
  std::mutex wake_lock_;  // guards sendPending_
  std::condition_variable_any wake_;
  bool sendPending_ = false;
  std::jthread reader_thread_;
  std::jthread send_thread_;
};

// ---- client ----

bool Client::Connected() const {
  std::lock_guard lock(session_lock_);
  return session_ && session_->Connected();
}

void Client::Connect(const std::string& ip, int port) {
  std::lock_guard lock(session_lock_);
  if (session_ && session_->Connected()) return;
  if (session_) {
    session_->Disconnect(DisconnectReason::ConnectionFailed);
    session_->Join();
    session_.reset();
  }
  receiveQueue_.Clear();
  session_ = std::make_shared<TCPSession>(*this, 0, nullptr);
  session_->StartConnect(ip, port);
}

bool Client::Send(std::span<const std::uint8_t> data) {
  std::lock_guard lock(session_lock_);
  return session_ && session_->Queue(data);
}

void Client::Disconnect() {
  std::shared_ptr<TCPSession> session;
  {
    std::lock_guard lock(session_lock_);
    session = std::move(session_);
  }
  if (!session) return;
  session->Disconnect(DisconnectReason::DisconnectPeerCalled);
  session->Join();  // called from one of the session's own threads (a log hook), that one ends by itself
}

// ---- server ----

int Server::NextConnectionId() {
  const int id = ++counter_;
  if (id == INT_MAX) throw std::overflow_error("connection id limit reached: " + std::to_string(id));
  return id;
}

bool Server::Start(int port, const std::string& bindAddress) {
  if (Active()) return false;
  receiveQueue_.Clear();
  Logger::Log("Server: Start port=" + std::to_string(port));
  const int fd = platform::tcp::OpenListener(port, bindAddress, false);
  if (fd < 0) {
    Logger::LogError("Server Exception: " + std::string(std::strerror(errno)));
    return false;
  }
  localPort_ = platform::tcp::BoundPort(fd);
  listenFd_ = fd;
  Logger::Log("Server: listening port=" + std::to_string(localPort_.load()));
  listenerThread_ = std::jthread([this, fd](std::stop_token stop) {
    while (!stop.stop_requested()) {
      sockaddr_storage from{};
      socklen_t fromLen = sizeof from;
      const int client = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &fromLen, SOCK_CLOEXEC);
      {
        std::vector<std::shared_ptr<TCPSession>> done;
        std::lock_guard lock(clients_lock_);
        done.swap(finished_);
      }  // ended sessions are let go here; their threads hold them until they are through
      if (client < 0) {
        if (stop.stop_requested() || errno == EINVAL || errno == EBADF) break;
        continue;
      }
      const std::string host = platform::tcp::AddressText(from, fromLen, false);
      try {
        const int id = NextConnectionId();
        auto session = std::make_shared<TCPSession>(*this, id, this);
        {
          std::lock_guard lock(clients_lock_);
          clients_[id] = session;
        }
        if (!session->StartAccepted(client, host)) {
          std::lock_guard lock(clients_lock_);
          clients_.erase(id);
        }
      } catch (const std::exception& e) {
        // One connection the server cannot take on is refused; the listener goes on.
        Logger::LogError(std::string("Server Exception: ") + e.what());
        ::close(client);
      }
    }
    Logger::Log("Server Thread stopped. That's okay. ");
  });
  return true;
}

void Server::Finished(int connectionId) {
  std::lock_guard lock(clients_lock_);
  if (auto it = clients_.find(connectionId); it != clients_.end()) {
    finished_.push_back(std::move(it->second));
    clients_.erase(it);
  }
}

std::shared_ptr<TCPSession> Server::Find(int connectionId) const {
  std::lock_guard lock(clients_lock_);
  auto it = clients_.find(connectionId);
  return it == clients_.end() ? nullptr : it->second;
}

bool Server::Send(int connectionId, std::span<const std::uint8_t> data) {
  auto session = Find(connectionId);
  return session && session->Queue(data);
}

bool Server::Disconnect(int connectionId) {
  auto session = Find(connectionId);
  if (!session) return false;
  session->Disconnect(DisconnectReason::DisconnectPeerCalled);
  Logger::Log("Server.Disconnect connectionId:" + std::to_string(connectionId));
  return true;
}

std::string Server::GetClientAddress(int connectionId) const {
  auto session = Find(connectionId);
  return session ? session->Address() : std::string();
}

void Server::Stop() {
  const int fd = listenFd_.exchange(-1);
  if (fd < 0) return;
  Logger::Log("Server: stopping...");
  listenerThread_.request_stop();
  ::shutdown(fd, SHUT_RDWR);
  if (listenerThread_.joinable()) listenerThread_.join();
  listenerThread_ = {};
  ::close(fd);
  std::vector<std::shared_ptr<TCPSession>> all;
  {
    std::lock_guard lock(clients_lock_);
    for (auto& [id, s] : clients_) all.push_back(s);
  }
  for (auto& s : all) s->Disconnect(DisconnectReason::ConnectionFailed);
  {
    std::lock_guard lock(clients_lock_);
    for (auto& [id, s] : clients_) finished_.push_back(std::move(s));
    clients_.clear();
    for (auto& s : finished_) all.push_back(std::move(s));
    finished_.clear();
  }
  for (auto& s : all) s->Join();
  all.clear();
  counter_ = 0;
  localPort_ = 0;
}

}  // namespace peernet::tcp
